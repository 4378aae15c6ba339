/*
 * Connects the component to its Bullet body through the BodyRecord that PhysicsWorld holds for it.
 * Awake registers the body, and OnDestroy or the destructor removes it. Velocity changes go
 * straight to the Bullet body, while lasting forces, teleports and move targets are left in the
 * record for the physics step. Poses are read from and written to the node, so they work without a
 * record too.
 */
#include "engine/physics/Rigidbody.h"

#include <algorithm>

#include <btBulletDynamicsCommon.h>

#include "engine/core/Node.h"
#include "engine/physics/BodyRecord.h"
#include "engine/physics/BulletConvert.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/PoseMath.h"

namespace engine {

namespace {
// Null when there is no world or it holds no record for this body; callers have to check.
BodyRecord* RecordOf(const Rigidbody& rb) {
    PhysicsWorld* w = PhysicsWorld::Existing();
    return w ? w->Find(rb) : nullptr;
}

// The floor of 1 gram keeps divisions by mass finite when the field is zero or negative.
float EffectiveMass(const Rigidbody& rb) { return std::max(rb.mass, 1e-3f); }

// Tests the component's own flag, so turning isKinematic on blocks the setters at once.
bool Simulated(const BodyRecord* r) { return r && !r->rb.isKinematic; }
} // namespace

Rigidbody::~Rigidbody() {
    // Covers a component destroyed without OnDestroy. After OnDestroy this is a second Remove,
    // which has to accept a body already gone.
    if (PhysicsWorld* w = PhysicsWorld::Existing()) w->Remove(*this);
}

void Rigidbody::Awake() { PhysicsWorld::Get().Add(*this); }

void Rigidbody::OnDestroy() {
    if (PhysicsWorld* w = PhysicsWorld::Existing()) w->Remove(*this);
}

// --- Motion -----------------------------------------------------------------

glm::vec3 Rigidbody::GetVelocity() const {
    const BodyRecord* r = RecordOf(*this);
    return r ? BulletConvert::ToGlm(r->body->getLinearVelocity()) : glm::vec3(0.0f);
}

void Rigidbody::SetVelocity(const glm::vec3& v) {
    BodyRecord* r = RecordOf(*this);
    if (!Simulated(r)) return;
    r->body->setLinearVelocity(BulletConvert::ToBt(v));
    // Bullet does not wake a sleeping body when its velocity is set; without this the new velocity
    // would have no effect.
    r->body->activate(true);
}

glm::vec3 Rigidbody::GetAngularVelocity() const {
    const BodyRecord* r = RecordOf(*this);
    return r ? BulletConvert::ToGlm(r->body->getAngularVelocity()) : glm::vec3(0.0f);
}

void Rigidbody::SetAngularVelocity(const glm::vec3& w) {
    BodyRecord* r = RecordOf(*this);
    if (!Simulated(r)) return;
    r->body->setAngularVelocity(BulletConvert::ToBt(w));
    r->body->activate(true);
}

void Rigidbody::AddForce(const glm::vec3& f, ForceMode mode) {
    BodyRecord* r = RecordOf(*this);
    if (!Simulated(r)) return;
    switch (mode) {
    // Force and Acceleration have separate sums because mass matters for the first and not for the
    // second.
    case ForceMode::Force: r->force += f; break;
    case ForceMode::Acceleration: r->acceleration += f; break;
    case ForceMode::Impulse:
        // An impulse of 6 on a 3 kg body adds 2 m/s. The divisor is the component's mass field, so
        // a changed mass counts at once.
        r->body->setLinearVelocity(r->body->getLinearVelocity() + BulletConvert::ToBt(f / EffectiveMass(*this)));
        break;
    case ForceMode::VelocityChange:
        r->body->setLinearVelocity(r->body->getLinearVelocity() + BulletConvert::ToBt(f));
        break;
    }
    r->body->activate(true);
}

void Rigidbody::AddTorque(const glm::vec3& t, ForceMode mode) {
    BodyRecord* r = RecordOf(*this);
    if (!Simulated(r)) return;
    switch (mode) {
    case ForceMode::Force: r->torque += t; break;
    case ForceMode::Acceleration: r->angularAcceleration += t; break;
    // Before the body is in the world, mass / 6 stands in for the inertia, that of a solid cube
    // with 1 m edges: 3 kg gives 0.5, so an impulse of 1 adds 2 rad/s.
    case ForceMode::Impulse: {
        // The world inverse inertia is only right once the body is built.
        const btVector3 dw = r->inWorld ? r->body->getInvInertiaTensorWorld() * BulletConvert::ToBt(t)
                                        : BulletConvert::ToBt(t / (EffectiveMass(*this) / 6.0f));
        r->body->setAngularVelocity(r->body->getAngularVelocity() + dw);
        break;
    }
    case ForceMode::VelocityChange:
        r->body->setAngularVelocity(r->body->getAngularVelocity() + BulletConvert::ToBt(t));
        break;
    }
    r->body->activate(true);
}

void Rigidbody::AddForceAtPosition(const glm::vec3& f, const glm::vec3& point, ForceMode mode) {
    // A push along the arm gives a zero cross product and no spin; force (0, 3, 0) at arm (2, 0,
    // 0) gives torque (0, 0, 6).
    const glm::vec3 arm = point - GetWorldCenterOfMass();
    AddForce(f, mode);
    AddTorque(glm::cross(arm, f), mode);
}

// --- Sleep -------------------------------------------------------------------

void Rigidbody::WakeUp() {
    if (BodyRecord* r = RecordOf(*this); Simulated(r)) r->body->activate(true);
}

void Rigidbody::Sleep() {
    BodyRecord* r = RecordOf(*this);
    if (!Simulated(r) || !r->inWorld) return;
    // Cleared first, so that a later wake-up does not resume the old motion.
    r->body->setLinearVelocity(btVector3(0, 0, 0));
    r->body->setAngularVelocity(btVector3(0, 0, 0));
    // Bullet's setActivationState is ignored on a body whose deactivation is disabled; the force
    // variant is not.
    r->body->forceActivationState(ISLAND_SLEEPING);
}

bool Rigidbody::IsSleeping() const {
    const BodyRecord* r = RecordOf(*this);
    return r && r->inWorld && !r->kinematic && r->body->getActivationState() == ISLAND_SLEEPING;
}

// --- Pose ---------------------------------------------------------------------

glm::vec3 Rigidbody::GetPosition() const { return PoseMath::WorldPose(*node).position; }

glm::quat Rigidbody::GetRotation() const { return PoseMath::WorldPose(*node).rotation; }

void Rigidbody::SetPosition(const glm::vec3& p) {
    PoseMath::Pose pose = PoseMath::WorldPose(*node);
    pose.position = p;
    PoseMath::SetWorldPose(*node, pose);
    // The node has its new pose now, but the Bullet body is not touched here; the flag marks the
    // jump for the world.
    if (BodyRecord* r = RecordOf(*this)) r->teleport = true;
}

void Rigidbody::SetRotation(const glm::quat& q) {
    PoseMath::Pose pose = PoseMath::WorldPose(*node);
    pose.rotation = glm::normalize(q);
    PoseMath::SetWorldPose(*node, pose);
    if (BodyRecord* r = RecordOf(*this)) r->teleport = true;
}

void Rigidbody::MovePosition(const glm::vec3& p) {
    BodyRecord* r = RecordOf(*this);
    if (!r) {
        // Without a record no physics step would carry out the move, so the pose is set directly.
        SetPosition(p);
        return;
    }
    // Position and rotation have their own flags, so either can be moved alone. Another call
    // before the step replaces the target.
    r->movePosition = true;
    r->moveTarget = p;
}

void Rigidbody::MoveRotation(const glm::quat& q) {
    BodyRecord* r = RecordOf(*this);
    if (!r) {
        SetRotation(q);
        return;
    }
    r->moveRotation = true;
    r->moveRotationTarget = q;
}

glm::vec3 Rigidbody::GetWorldCenterOfMass() const {
    const BodyRecord* r = RecordOf(*this);
    // Until the body is in the world, the node's origin serves as the centre of mass.
    if (!r || !r->inWorld) return PoseMath::WorldPose(*node).position;
    return BulletConvert::ToGlm(r->body->getCenterOfMassPosition());
}

} // namespace engine
