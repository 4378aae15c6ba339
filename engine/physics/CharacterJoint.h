#pragma once
// ---------------------------------------------------------------------------
// CharacterJoint: a ball joint with a cone of swing and a range of twist,
// the joint of shoulders, hips, spine and neck in a ragdoll. `axis` is the
// twist axis (along the bone); swing1 turns about `swingAxis`, swing2 about
// the axis perpendicular to both. Angles are in degrees, measured from the
// pose in which the joint was built.
// ---------------------------------------------------------------------------
#include <glm/glm.hpp>

#include "engine/physics/Joint.h"

namespace engine {

class CharacterJoint : public Joint {
public:
    glm::vec3 swingAxis{0.0f, 1.0f, 0.0f};   // node local; made perpendicular to axis
    float lowTwistLimit = -20.0f;            // degrees, -180..180
    float highTwistLimit = 70.0f;            // degrees, above lowTwistLimit
    float swing1Limit = 40.0f;               // degrees about swingAxis, 2..175
    float swing2Limit = 40.0f;               // degrees about axis x swingAxis, 2..175
};

} // namespace engine
