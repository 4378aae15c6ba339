/*
 * Copies vectors, quaternions and poses between glm and Bullet part by part, with axes and units
 * unchanged.
 */
#include "engine/physics/BulletConvert.h"

#include <LinearMath/btQuaternion.h>
#include <LinearMath/btTransform.h>
#include <LinearMath/btVector3.h>

namespace engine {

btVector3 BulletConvert::ToBt(const glm::vec3& v) { return {v.x, v.y, v.z}; }
btQuaternion BulletConvert::ToBt(const glm::quat& q) { return {q.x, q.y, q.z, q.w}; }
btTransform BulletConvert::ToBt(const PoseMath::Pose& p) { return btTransform(ToBt(p.rotation), ToBt(p.position)); }
glm::vec3 BulletConvert::ToGlm(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
// glm's constructor takes w first, Bullet's takes it last; a mixed-up order would still compile
// and give a wrong rotation.
glm::quat BulletConvert::ToGlm(const btQuaternion& q) { return glm::quat(q.w(), q.x(), q.y(), q.z()); }
PoseMath::Pose BulletConvert::ToPose(const btTransform& t) { return {ToGlm(t.getOrigin()), ToGlm(t.getRotation())}; }

} // namespace engine
