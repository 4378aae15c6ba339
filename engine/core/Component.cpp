#include "engine/core/Component.h"

#include <algorithm>

#include "engine/core/Node.h"

namespace engine {

namespace {
SequenceId nextSequenceId = 1;
} // namespace

Component::Component() { live.push_back(this); }

Component::~Component() {
    sequences.clear();
    auto it = std::find(live.begin(), live.end(), this);
    if (it != live.end()) live.erase(it);
}

bool Component::IsActiveAndEnabled() const { return enabled && !destroyed && node && node->ActiveInHierarchy(); }

SequenceId Component::StartSequence(Sequence sequence) {
    sequence.id = nextSequenceId++;
    const SequenceId id = sequence.id;
    if (destroyed || sequence.Done()) return id;
    sequences.push_back(std::move(sequence));
    return id;
}

void Component::StopSequence(SequenceId id) {
    for (auto& s : sequences)
        if (s.id == id) s.stopped = true;
}

void Component::StopAllSequences() {
    for (auto& s : sequences) s.stopped = true;
}

bool Component::IsSequenceRunning(SequenceId id) const {
    for (auto& s : sequences)
        if (s.id == id) return !s.stopped && !s.Done();
    return false;
}

void Component::ResumeSequences() {
    // Sequences started while resuming are appended and wait for the next
    // frame; the index loop copes with the vector growing.
    const std::size_t count = sequences.size();
    for (std::size_t i = 0; i < count && i < sequences.size(); ++i) {
        if (sequences[i].stopped || destroyed) continue;
        // Step through a local handle: a sequence may start another one and
        // make the vector reallocate while it runs.
        Sequence running = std::move(sequences[i]);
        running.Step();
        running.stopped = running.stopped || sequences[i].stopped;   // stopped from inside
        sequences[i] = std::move(running);
    }
    sequences.erase(std::remove_if(sequences.begin(), sequences.end(),
                                   [](const Sequence& s) { return s.stopped || s.Done(); }),
                    sequences.end());
}

} // namespace engine
