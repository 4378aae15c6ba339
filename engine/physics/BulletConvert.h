#pragma once
// ---------------------------------------------------------------------------
// BulletConvert: glm <-> Bullet values for the module's .cpp files. The
// Bullet types are only declared here, so this header stays free of Bullet;
// the callers include Bullet themselves. Internal to engine/physics.
// ---------------------------------------------------------------------------
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/physics/PoseMath.h"

class btVector3;
class btQuaternion;
class btTransform;

namespace engine {

class BulletConvert {
public:
    static btVector3 ToBt(const glm::vec3& v);
    static btQuaternion ToBt(const glm::quat& q);
    static btTransform ToBt(const PoseMath::Pose& p);
    static glm::vec3 ToGlm(const btVector3& v);
    static glm::quat ToGlm(const btQuaternion& q);
    static PoseMath::Pose ToPose(const btTransform& t);
};

} // namespace engine
