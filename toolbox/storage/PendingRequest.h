#pragma once
// PendingRequest: one batch in flight through DbConnectionManager: when it
// started (game clock), whom to tell, and the send sequence running it.
#include <functional>
#include <optional>

#include "engine/core/Sequence.h"
#include "toolbox/storage/Responses.h"

namespace ostrane::toolbox::network {

class PendingRequest {
public:
    using Action = std::function<void(const std::optional<Responses>&)>;

    PendingRequest(float timestamp, Action action) : m_timestamp(timestamp), m_action(std::move(action)) {}

    float timestamp() const { return m_timestamp; }
    const Action& action() const { return m_action; }
    float ElapsedTime(float time) const { return time - m_timestamp; }
    void InvokeActionWithNull() const {
        if (m_action) m_action(std::nullopt);
    }

    bool isEnded = false;
    engine::SequenceId sequence = 0;

private:
    float m_timestamp;
    Action m_action;
};

} // namespace ostrane::toolbox::network
