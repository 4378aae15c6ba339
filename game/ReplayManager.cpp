/*
 * Moves a crash through a shared sample table in two phases: physics steps write world poses into
 * it, and late frame updates read them back at a fractional index. playerState decides which of
 * the two acts, and a manager that is no longer the current instance does neither. Start must run
 * before recording because it collects the bodies and sizes the table. Row order ties the phases
 * together: body rows come first, then the extra nodes, and both loops rely on it.
 */
#include "game/ReplayManager.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"

// --- Set-up ---------------------------------------------------------------------

void ReplayManager::Awake() { instance = this; }

void ReplayManager::Start() {
    speed = 0.05f;
    index = 0.0f;
    playerState = State::Stop;
    timer = 0.0f;
    counter = 0;
    // The bodies must be collected before the table is sized: 12 bodies and 3 extra nodes give 15
    // rows.
    bodies = node->GetComponentsInChildren<engine::Rigidbody>();
    // The table is allocated once per scene; recording only fills it.
    recordedPath.assign(bodies.size() + otherTransforms.size(), std::vector<Trans>(columns));
}

void ReplayManager::OnDestroy() {
    // If a later Awake has taken over instance, the shared lists are left alone.
    if (instance != this) return;
    instance = nullptr;
    bodies.clear();
    recordedPath.clear();
    playerState = State::Stop;
}

// --- Recording ------------------------------------------------------------------

void ReplayManager::StartRecord(float forSecond) {
    playerState = State::Record;
    // Old samples stay in the table, but playback stops short of counter, so they are overwritten
    // before they count.
    counter = 0;
    timer = 0.0f;
    index = 0.0f;
    // A recording started again must not be cut short by the earlier timer.
    if (autoStop != 0) StopSequence(autoStop);
    autoStop = StartSequence(AutoStop(forSecond));
}

void ReplayManager::StopRecord() { playerState = State::Stop; }

engine::Sequence ReplayManager::AutoStop(float seconds) {
    co_await engine::WaitForSeconds(seconds);
    // Cleared first, so the next StartRecord does not try to stop a sequence that has already
    // ended.
    autoStop = 0;
    StopRecord();
}

void ReplayManager::FixedUpdate() {
    if (playerState != State::Record || instance != this) return;
    // Past the table's end further samples have no room; the stored ones stay valid.
    if (counter < columns) {
        const float now = static_cast<float>(engine::Time::fixedTime);
        const std::size_t nBodies = bodies.size();
        for (std::size_t a = 0; a < nBodies && a < recordedPath.size(); ++a) {
            const engine::Node* n = bodies[a]->node;
            recordedPath[a][counter] = Trans(now, n->GetPosition(), n->GetRotation());
        }
        for (std::size_t k = 0; k < otherTransforms.size() && nBodies + k < recordedPath.size(); ++k) {
            const engine::Node* n = otherTransforms[k];
            // A null node is skipped but keeps its row, so the rows after it still match their
            // nodes.
            if (n) recordedPath[nBodies + k][counter] = Trans(now, n->GetPosition(), n->GetRotation());
        }
        ++counter;
    }
    timer = camp;
}

// --- Playback -------------------------------------------------------------------

ReplayManager::Trans ReplayManager::Interpolate(const Trans& a, const Trans& b, float f) {
    f = std::clamp(f, 0.0f, 1.0f);
    glm::quat q = b.rotation;
    // q and -q are the same rotation; flipping the sign when the dot product is negative makes the
    // blend take the shorter way.
    if (glm::dot(a.rotation, q) < 0.0f) q = -q;
    // A straight blend of unit quaternions falls below unit length, hence the division; a zero
    // length falls back to a's rotation.
    glm::quat r = a.rotation + (q - a.rotation) * f;
    const float len = glm::length(r);
    r = len > 0.0f ? r / len : a.rotation;
    return Trans(a.time + (b.time - a.time) * f, a.position + (b.position - a.position) * f, r);
}

void ReplayManager::Play() {
    // Only a paused replay keeps its index; from any other state it restarts at sample 0.
    if (playerState != State::Pause) index = 0.0f;
    SetKinematic(true);
    playerState = State::Play;
}

void ReplayManager::Pause() { playerState = State::Pause; }

void ReplayManager::Stop() { playerState = State::Stop; }

void ReplayManager::SetKinematic(bool constrained) {
    for (engine::Rigidbody* body : bodies) {
        body->isKinematic = constrained;
        for (const auto& c : body->node->Components())
            if (auto* collider = dynamic_cast<engine::Collider*>(c.get()); collider && !c->destroyed)
                collider->isTrigger = constrained;
    }
}

void ReplayManager::LateUpdate() {
    if (playerState != State::Play || instance != this) return;
    // Two samples are the least an interpolation needs.
    if (counter < 2 || recordedPath.empty()) {
        if (!tooShortLogged) engine::Log::Warning("ReplayManager: fewer than two samples recorded, nothing to play");
        tooShortLogged = true;
        playerState = State::Stop;
        return;
    }
    // An index of 12.25 blends samples 12 and 13 with weight 0.25.
    const int i0 = static_cast<int>(index);
    const float f = std::clamp(index - static_cast<float>(i0), 0.0f, 1.0f);
    const int i1 = std::min(i0 + 1, counter - 1);
    const std::size_t nBodies = bodies.size();
    float interval = camp;
    for (std::size_t track = 0; track < recordedPath.size(); ++track) {
        engine::Node* n = track < nBodies ? bodies[track]->node : otherTransforms[track - nBodies];
        const Trans& a = recordedPath[track][i0];
        const Trans& b = recordedPath[track][i1];
        // Read before the null check, so the last row decides the interval; a row never filled has
        // equal times and gives 0.
        interval = b.time - a.time;
        if (!n) continue;
        const Trans pose = Interpolate(a, b, f);
        n->SetPosition(pose.position);
        n->SetRotation(pose.rotation);
    }
    // Every track is sampled in the same steps; a zero interval would stall
    // or blow up the position, so the nominal step stands in for it.
    if (!(interval > 0.0f)) interval = camp;
    // With a 0.02 s frame, a 0.02 s interval and speed 0.05, the index grows by 0.05, so one
    // recorded step lasts 20 frames.
    index += engine::Time::deltaTime / interval * speed;
    // Holding the index at counter - 2 keeps i0 + 1 within the recorded samples: 200 samples end
    // at 198.
    if (index > static_cast<float>(counter - 2)) {
        index = static_cast<float>(counter - 2);
        playerState = State::Stop;
    }
}
