/*
 * Moves a node by a growing drift plus noise for as long as its shot is locked. Switching motion
 * on or off also sets the component's enabled flag and clears the drift and the fade. Update
 * rebuilds the position from startPosition, so the noise never adds up over time.
 */
#include "toolbox/presentation/CameraAnimation.h"

#include <algorithm>

#include "engine/core/Node.h"
#include "engine/core/Perlin.h"
#include "engine/core/Time.h"
#include "toolbox/presentation/CameraShot.h"

namespace ostrane::toolbox::camerasystem {

// Subscribed when the component starts: the shot on the node may be created
// after this component.
void CameraAnimation::Start() {
    startPosition = node->GetPosition();
    CameraShot* shot = node->GetComponent<CameraShot>();
    if (shot) {
        shot->onLock.AddListener([this] { EnableMotion(); });
        shot->onUnlock.AddListener([this] { DisableMotion(); });
    }
    // The shot may have been locked before the listeners were added, so its state is read once
    // here; that lock would otherwise go unnoticed.
    if (shot && shot->locked()) EnableMotion();
    else DisableMotion();
}

void CameraAnimation::EnableMotion() {
    enableMotion = true;
    enabled = true;
    offset = glm::vec3(0.0f);
    noiseEffectTimer = 0.0f;
}

void CameraAnimation::DisableMotion() {
    enableMotion = false;
    enabled = false;
    offset = glm::vec3(0.0f);
    noiseEffectTimer = 0.0f;
}

void CameraAnimation::Update() {
    const float dt = engine::Time::deltaTime;
    glm::vec3 d(0.0f);
    // Normalising a zero vector would give NaN, so a zero direction means no drift.
    if (glm::length(motionDirection) > 0.00001f) d = glm::normalize(motionDirection);
    // The node's scale also affects speed: a uniform scale of 2 doubles the drift.
    d = node->GetRotation() * (d * node->GetLossyScale());
    offset += d * speed * dt;
    glm::vec3 p = startPosition + offset;
    noiseEffectTimer = std::min(noiseEffectTimer + dt, 1.0f);
    if (noiseIntensity > 0.0f) {
        const float t = static_cast<float>(engine::Time::time) * noiseSpeed;
        const glm::vec3 n(engine::Perlin::Noise(t, 0.0f), engine::Perlin::Noise(0.0f, t), engine::Perlin::Noise(-t, 0.0f));
        p += n * noiseEffectTimer * noiseIntensity * 1.5f;
    }
    node->SetPosition(p);
}

} // namespace ostrane::toolbox::camerasystem
