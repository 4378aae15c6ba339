#pragma once
// ---------------------------------------------------------------------------
// CameraAnimation: a slow drift along `motionDirection` (in the node's own
// axes) plus Perlin noise that fades in over the first second, while the
// CameraShot on the same node is the director's target (it follows the
// shot's onLock and onUnlock).
// ---------------------------------------------------------------------------
#include <glm/glm.hpp>

#include "engine/core/Component.h"

namespace ostrane::toolbox::camerasystem {

class CameraAnimation : public engine::Component {
public:
    glm::vec3 motionDirection{0.0f, 0.0f, -1.0f};
    float speed = 0.01f;
    float noiseIntensity = 0.005f;
    float noiseSpeed = 1.0f;
    glm::vec3 startPosition{0.0f}, offset{0.0f};
    bool enableMotion = false;
    float noiseEffectTimer = 0.0f;

    void EnableMotion();
    void DisableMotion();

    void Start() override;
    void Update() override;
};

} // namespace ostrane::toolbox::camerasystem
