#pragma once
// ---------------------------------------------------------------------------
// Billboard: turns its node to face the camera (or m_target), after all
// per-frame updates. With fixScale its local scale grows with the distance
// from the camera (d * factor * 0.01), so its apparent size stays constant.
// useCustomTarget true selects the camera, not m_target.
// ---------------------------------------------------------------------------
#include <glm/glm.hpp>

#include "engine/core/Component.h"

namespace ostrane::toolbox {

class Billboard : public engine::Component {
public:
    bool invert = false;
    bool fixScale = false;
    float factor = 1.0f;
    bool useCustomTarget = false;
    engine::Node* m_target = nullptr;
    engine::Node* m_mainCamera = nullptr;
    engine::Node* m_transform = nullptr;

    engine::Node* target();
    void target(engine::Node* value) { m_target = value; }
    // From this node to the target (negated with invert); zero without one.
    glm::vec3 direction();
    void UpdatePosition();

    void Awake() override { m_transform = node; }
    void LateUpdate() override { UpdatePosition(); }

private:
    engine::Node* Camera();
};

} // namespace ostrane::toolbox
