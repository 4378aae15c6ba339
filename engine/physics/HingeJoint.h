#pragma once
// ---------------------------------------------------------------------------
// HingeJoint: lets the body turn about `axis` only, like an elbow or a knee.
// The angle is measured about `axis` from the pose in which the joint was
// built, positive by the right-hand rule.
// ---------------------------------------------------------------------------
#include <glm/glm.hpp>

#include "engine/physics/Joint.h"

namespace engine {

class HingeJoint : public Joint {
public:
    bool useLimits = false;
    glm::vec2 limits{0.0f, 0.0f};   // min, max angle in degrees, -180..180
};

} // namespace engine
