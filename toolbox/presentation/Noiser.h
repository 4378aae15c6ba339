#pragma once
// Noiser: jitters its node within a box of size `intensity` above its rest
// position with two-dimensional Perlin noise, after all per-frame updates.
#include <glm/glm.hpp>

#include "engine/core/Component.h"

namespace ostrane::toolbox::animation {

class Noiser : public engine::Component {
public:
    float intensity = 0.1f;   // local units
    float speed = 1.0f;
    float randomOffset = 0.0f;   // chosen in [0, 2000] when created
    glm::vec3 parentOffset{0.0f};

    void ApplyOffset();
    void Awake() override;
    void LateUpdate() override { ApplyOffset(); }
};

} // namespace ostrane::toolbox::animation
