#pragma once
// ---------------------------------------------------------------------------
// Light: a directional light shining along its node's forward axis (+z),
// plus the scene-wide ambient term that lit shaders add everywhere. The
// renderer uses the first kMaxLights enabled lights on active nodes.
// ---------------------------------------------------------------------------
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Component.h"

namespace engine {

class Light : public Component {
public:
    Light();
    ~Light() override;

    glm::vec4 color{1.0f, 0.96f, 0.9f, 1.0f};   // RGB 0-1 (alpha unused)
    float intensity = 1.0f;                      // multiplies the colour
    // The direction the light travels, in world space (unit length).
    glm::vec3 Direction() const;

    // Added to every lit surface whatever its facing, RGB 0-1.
    static inline glm::vec4 ambientColor{0.3f, 0.3f, 0.32f, 1.0f};

    static constexpr int kMaxLights = 4;
    static const std::vector<Light*>& AllLights() { return lights; }

private:
    static inline std::vector<Light*> lights;
};

} // namespace engine
