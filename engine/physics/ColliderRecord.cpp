/*
 * Turns the settings of one collider into a Bullet shape and, for standalone colliders, a
 * collision object. BuildShape snapshots the settings into params; Changed compares against that
 * snapshot and ShapeWorldPose takes the centre from it, so an edited centre or size has no effect
 * until the next build. AddStandalone reads shape, owner and trigger, which must be set before it
 * runs, and PushPose then keeps the object on its node. The Bullet object holds a plain pointer to
 * the shape, so the shape has to outlive it.
 */
#include "engine/physics/ColliderRecord.h"

#include <algorithm>
#include <cmath>

#include <btBulletCollisionCommon.h>

#include "engine/core/Node.h"
#include "engine/physics/BodyRecord.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/BulletConvert.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsTags.h"
#include "engine/physics/SphereCollider.h"

namespace engine {

namespace {
constexpr float kMinExtent = 1e-4f;   // m: smaller shapes would be degenerate
constexpr float kBoxMargin = 0.04f;   // Bullet's usual margin, reduced for small boxes
constexpr float kPi = 3.14159265358979f;

float MaxAbs(float a, float b) { return std::max(std::abs(a), std::abs(b)); }
} // namespace

ColliderRecord::ColliderRecord(Collider& c) : collider(c) {
    // The kind is settled once here, and the static_casts in CurrentParams rely on it. Whatever is
    // neither sphere nor capsule is taken for a box.
    if (dynamic_cast<SphereCollider*>(&c)) kind = Kind::Sphere;
    else if (dynamic_cast<CapsuleCollider*>(&c)) kind = Kind::Capsule;
    else kind = Kind::Box;
}

ColliderRecord::~ColliderRecord() = default;

ColliderRecord::Params ColliderRecord::CurrentParams() const {
    // Slots a shape does not use stay zero, so Changed can compare whole arrays for every kind.
    Params p{collider.center.x, collider.center.y, collider.center.z, 0.0f, 0.0f, 0.0f, 0.0f};
    switch (kind) {
    case Kind::Box: {
        const auto& b = static_cast<const BoxCollider&>(collider);
        p[3] = b.size.x;
        p[4] = b.size.y;
        p[5] = b.size.z;
        break;
    }
    case Kind::Sphere: p[3] = static_cast<const SphereCollider&>(collider).radius; break;
    case Kind::Capsule: {
        const auto& c = static_cast<const CapsuleCollider&>(collider);
        p[3] = c.radius;
        p[4] = c.height;
        p[5] = static_cast<float>(c.direction);
        break;
    }
    }
    return p;
}

bool ColliderRecord::Changed() const {
    return collider.IsActiveAndEnabled() != active || collider.isTrigger != trigger || CurrentParams() != params;
}

void ColliderRecord::BuildShape(std::unique_ptr<btCollisionShape>& graveyard) {
    params = CurrentParams();
    // Mirrored nodes have negative scale; sizes need the magnitude.
    const glm::vec3 s = glm::abs(PoseMath::LossyScale(*collider.node));
    graveyard = std::move(shape);
    switch (kind) {
    case Kind::Box: {
        const glm::vec3 half = glm::max(glm::abs(glm::vec3(params[3], params[4], params[5])) * s * 0.5f,
                                        glm::vec3(kMinExtent));
        auto box = std::make_unique<btBoxShape>(BulletConvert::ToBt(half));
        // The margin is at most half the smallest half extent, so it cannot swallow a thin box: a
        // half extent of 0.05 gives 0.025, while a 1 m cube keeps 0.04.
        box->setMargin(std::min(kBoxMargin, 0.5f * std::min(half.x, std::min(half.y, half.z))));
        volume = 8.0f * half.x * half.y * half.z;
        shape = std::move(box);
        break;
    }
    case Kind::Sphere: {
        // A Bullet sphere cannot become an ellipsoid, so the largest axis scale wins: radius 0.5
        // under scale (1, 2, 1) becomes 1.
        const float r = std::max(std::abs(params[3]) * std::max(s.x, std::max(s.y, s.z)), kMinExtent);
        shape = std::make_unique<btSphereShape>(r);
        volume = 4.0f / 3.0f * kPi * r * r * r;
        break;
    }
    case Kind::Capsule: {
        const int dir = std::clamp(static_cast<int>(params[5]), 0, 2);
        const float across = dir == 0 ? MaxAbs(s.y, s.z) : dir == 1 ? MaxAbs(s.x, s.z) : MaxAbs(s.x, s.y);
        const float r = std::max(std::abs(params[3]) * across, kMinExtent);
        // Bullet wants the cylinder's length without the caps. Radius 0.5 and height 2 along y
        // under scale (1, 2, 1) give r = 0.5, length 4 and cylinder 3. A height below two radii
        // leaves cylinder 0, which is a sphere.
        const float length = std::abs(params[4]) * s[dir];
        const float cylinder = std::max(length - 2.0f * r, 0.0f);
        if (dir == 0) shape = std::make_unique<btCapsuleShapeX>(r, cylinder);
        else if (dir == 1) shape = std::make_unique<btCapsuleShape>(r, cylinder);
        else shape = std::make_unique<btCapsuleShapeZ>(r, cylinder);
        volume = kPi * r * r * cylinder + 4.0f / 3.0f * kPi * r * r * r;
        break;
    }
    }
}

PoseMath::Pose ColliderRecord::ShapeWorldPose() const {
    PoseMath::Pose p = PoseMath::WorldPose(*collider.node);
    const glm::vec3 c(params[0], params[1], params[2]);
    // The scale keeps its sign here, unlike in BuildShape, so the centre of a mirrored node moves
    // to the mirrored side.
    if (c != glm::vec3(0.0f)) p.position += p.rotation * (PoseMath::LossyScale(*collider.node) * c);
    return p;
}

void ColliderRecord::AddStandalone(btCollisionWorld& world) {
    object = std::make_unique<btCollisionObject>();
    object->setCollisionShape(shape.get());
    object->setUserPointer(this);
    object->setUserIndex(PhysicsTags::kCollider);
    // With an owner the object is moved by code along with its node, hence kinematic; without one
    // it is static.
    int flags = owner ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
    if (trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    object->setCollisionFlags(flags);
    lastPose = ShapeWorldPose();
    object->setWorldTransform(BulletConvert::ToBt(lastPose));
    object->setInterpolationWorldTransform(object->getWorldTransform());
    world.addCollisionObject(object.get(), PhysicsTags::kGroup, PhysicsTags::kMask);
    // Triggers stay awake so they see sleeping bodies too; static solids
    // sleep and are only updated when their node moves.
    object->forceActivationState(trigger ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
}

void ColliderRecord::RemoveStandalone(btCollisionWorld& world) {
    if (!object) return;
    // The world holds a plain pointer to the object, so it must let go before the object is freed.
    world.removeCollisionObject(object.get());
    object.reset();
}

bool ColliderRecord::PushPose(btCollisionWorld& world) {
    if (!object) return false;
    const PoseMath::Pose p = ShapeWorldPose();
    if (!PoseMath::Differ(p, lastPose)) return false;
    lastPose = p;
    object->setWorldTransform(BulletConvert::ToBt(p));
    object->setInterpolationWorldTransform(object->getWorldTransform());
    // Refreshes the broadphase box at once; otherwise the object would still be looked up at its
    // old place.
    world.updateSingleAabb(object.get());
    return true;
}

} // namespace engine
