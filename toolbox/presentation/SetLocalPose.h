#pragma once
// SetLocalPose: one stored local pose, given to `target` by Set() and read
// back from it by LoadActualPose().
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Component.h"

namespace ostrane::toolbox {

class SetLocalPose : public engine::Component {
public:
    engine::Node* target = nullptr;
    glm::vec3 localPosition{0.0f};
    glm::quat localRotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 localScale{1.0f};

    void Set();
    void LoadActualPose();
};

} // namespace ostrane::toolbox
