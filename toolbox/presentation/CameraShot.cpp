/*
 * Moves its node after a follow target and towards a look target, and asks the scene's director to
 * show it. Requests from Lock and from enabling both go through Director, which caches the
 * director it finds. The Notify methods only record the locked state and raise the events.
 */
#include "toolbox/presentation/CameraShot.h"

#include <algorithm>

#include "engine/core/Node.h"
#include "engine/core/Time.h"
#include "toolbox/presentation/CameraDirector.h"
#include "toolbox/presentation/TransformPose.h"

namespace ostrane::toolbox::camerasystem {

CameraDirector* CameraShot::Director() {
    // Checked against the live list: a stored director may have been freed.
    const auto& all = engine::Component::All();
    // The list search must come first, since reading destroyed through a freed pointer is
    // undefined.
    if (cameraManager && std::find(all.begin(), all.end(), cameraManager) != all.end() && !cameraManager->destroyed)
        return cameraManager;
    cameraManager = nullptr;
    for (engine::Component* c : all)
        if (auto* d = dynamic_cast<CameraDirector*>(c); d && !d->destroyed && d->node->GetScene() == node->GetScene()) {
            cameraManager = d;
            break;
        }
    return cameraManager;
}

void CameraShot::Lock() {
    if (CameraDirector* d = Director()) d->ChangeCameraShot(this, false);
}

void CameraShot::NotifyLock() {
    // Set before the event, so listeners that call locked() see the new state.
    m_locked = true;
    onLock.Invoke();
}

void CameraShot::NotifyUnlock() {
    m_locked = false;
    onUnlock.Invoke();
}

void CameraShot::ClampValues() {
    nearClipPlane = std::max(nearClipPlane, 0.01f);
    farClipPlane = std::max(farClipPlane, 0.01f);
}

// The first activation wakes the component without OnEnable: a shot that is
// enabled from the start asks for itself when it starts.
void CameraShot::Start() { RequestOnEnable(); }
void CameraShot::OnEnable() { RequestOnEnable(); }

void CameraShot::RequestOnEnable() {
    if (!changeOnEnable) return;
    if (CameraDirector* d = Director()) d->ChangeCameraShot(this, immediate);
}

void CameraShot::LateUpdate() {
    const float dt = engine::Time::deltaTime;
    if (followTarget) {
        // Share of the remaining way covered this frame: 0.02 s at a rate of 6 gives 0.12.
        const float k = dt * followTargetSmooth;
        node->SetPosition(TransformPose::Lerp(node->GetPosition(), followTarget->GetPosition(), k));
        node->SetRotation(TransformPose::Blend(node->GetRotation(), followTarget->GetRotation(), k));
    }
    // Runs after the follow step, so the direction starts from the new position and the turn
    // builds on the followed rotation.
    if (lookTarget) {
        const float k = dt * lookTargetSmooth;
        const glm::quat look = TransformPose::LookRotation(lookTarget->GetPosition() - node->GetPosition());
        node->SetRotation(TransformPose::Blend(node->GetRotation(), look, k));
    }
    ClampValues();
}

} // namespace ostrane::toolbox::camerasystem
