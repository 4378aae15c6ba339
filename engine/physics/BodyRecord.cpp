/*
 * Keeps a Bullet body in step with a node and its Rigidbody settings. Build makes shape, centre of
 * mass and inertia from the solids and enters the body into the world; ApplySettings carries over
 * later changes. Around a step, PushPose takes the node's pose to the body, BeginSubsteps, Substep
 * and ApplyForces serve the substeps, and PullPose writes the result back to the node. A body pose
 * is the node pose composed with com, and lastNodePose and lastBodyPose tell new moves from poses
 * already exchanged.
 */
#include "engine/physics/BodyRecord.h"

#include <cmath>
#include <string>

#include <btBulletDynamicsCommon.h>

#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/physics/BulletConvert.h"
#include "engine/physics/ColliderRecord.h"
#include "engine/physics/JointRecord.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsTags.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

namespace {
constexpr float kMinMass = 1e-3f;             // kg
constexpr float kSleepLinear = 0.1f;          // m/s below which a body may fall asleep
constexpr float kSleepAngular = 0.1f;         // rad/s

// Bullet damps by (1 - d)^dt per step; the engine's drag scales by
// 1 / (1 + drag * dt). Both are equal for this d.
float BulletDamping(float drag, float dt) {
    // The negated tests also catch NaN. With drag 1 and dt 0.02, d = 1 - 1.02^-50 = 0.628, and
    // Bullet's (1 - 0.628)^0.02 is 1 / 1.02 again.
    if (!(drag > 0.0f) || !(dt > 0.0f)) return 0.0f;
    const double d = 1.0 - std::pow(1.0 + static_cast<double>(drag) * dt, -1.0 / dt);
    return static_cast<float>(std::clamp(d, 0.0, 1.0));
}
} // namespace

BodyRecord::BodyRecord(Rigidbody& r) : rb(r) {
    compound = std::make_unique<btCompoundShape>(false, 0);
    // Mass, inertia and the empty shape only fill the constructor until Build sets the real ones.
    // Without a motion state, poses pass through the world transform directly.
    btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, compound.get(), btVector3(1, 1, 1));
    info.m_linearSleepingThreshold = kSleepLinear;
    info.m_angularSleepingThreshold = kSleepAngular;
    body = std::make_unique<btRigidBody>(info);
    body->setUserPointer(this);
    body->setUserIndex(PhysicsTags::kBody);
    // Gravity is set per body (useGravity), never by the world.
    body->setFlags(body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
}

// Defined here, where the Bullet types are complete. It does not take the body out of the world,
// so RemoveFromWorld has to come first.
BodyRecord::~BodyRecord() = default;

void BodyRecord::RemoveFromWorld(btDiscreteDynamicsWorld& world) {
    if (!inWorld) return;
    world.removeRigidBody(body.get());
    inWorld = false;
}

void BodyRecord::AddToWorld(btDiscreteDynamicsWorld& world) {
    world.addRigidBody(body.get(), PhysicsTags::kGroup, PhysicsTags::kMask);
    inWorld = true;
    if (kinematic) {
        // Set after adding, because Bullet puts a body of mass 0 to sleep when it enters the
        // world, and a sleeping kinematic body gets no velocity from its motion.
        body->forceActivationState(DISABLE_DEACTIVATION);
    } else {
        // Forced, because setActivationState does not leave DISABLE_DEACTIVATION: a body released
        // from kinematic could never sleep again.
        body->forceActivationState(ACTIVE_TAG);
        body->activate(true);
    }
}

void BodyRecord::Build(btDiscreteDynamicsWorld& world, float dt) {
    RemoveFromWorld(world);
    rebuild = false;
    depth = PoseMath::Depth(*rb.node);
    if (!active) return;

    const PoseMath::Pose nodePose = PoseMath::WorldPose(*rb.node);
    const PoseMath::Pose toNode = PoseMath::Inverse(nodePose);
    for (ColliderRecord* s : solids) s->localPose = PoseMath::Compose(toNode, s->ShapeWorldPose());

    btCollisionShape* use = nullptr;
    // Above four solids the shape gets a bounding box tree. With exactly one solid it stays empty
    // and the body does not use it.
    auto built = std::make_unique<btCompoundShape>(solids.size() > 4, static_cast<int>(solids.size()));
    if (solids.empty()) {
        com = {};
        unitInertia = glm::vec3(1.0f / 6.0f);   // a solid cube of 1 m
        use = built.get();
    } else if (solids.size() == 1) {
        // One shape is used directly: its frame is the body frame.
        ColliderRecord* s = solids.front();
        s->childIndex = 0;
        // The solid's own frame becomes the body frame: a box 1 m above its unrotated node puts
        // the body 1 m above the node.
        com = s->localPose;
        btVector3 inertia;
        s->shape->calculateLocalInertia(1.0f, inertia);
        unitInertia = BulletConvert::ToGlm(inertia);
        use = s->shape.get();
    } else {
        btCompoundShape local(false, static_cast<int>(solids.size()));
        std::vector<btScalar> masses;
        float total = 0.0f;
        for (ColliderRecord* s : solids) total += s->volume;
        for (ColliderRecord* s : solids) {
            local.addChildShape(BulletConvert::ToBt(s->localPose), s->shape.get());
            // The shares add up to 1 kg, so the inertia comes out per kg: volumes 3 and 1 give
            // 0.75 and 0.25. If the solids have no volume, they share equally.
            masses.push_back(total > 0.0f ? s->volume / total : 1.0f / static_cast<float>(solids.size()));
        }
        btTransform principal;
        btVector3 inertia;
        local.calculatePrincipalAxisTransform(masses.data(), principal, inertia);
        com = BulletConvert::ToPose(principal);
        unitInertia = BulletConvert::ToGlm(inertia);
        // Bullet takes inertia as a diagonal along the body's own axes, so the children are placed
        // again relative to the centre of mass and its principal axes.
        const PoseMath::Pose toCom = PoseMath::Inverse(com);
        for (std::size_t i = 0; i < solids.size(); ++i) {
            solids[i]->childIndex = static_cast<int>(i);
            built->addChildShape(BulletConvert::ToBt(PoseMath::Compose(toCom, solids[i]->localPose)),
                                 solids[i]->shape.get());
        }
        use = built.get();
    }
    body->setCollisionShape(use);
    compound = std::move(built);   // the old one is no longer referenced

    const btTransform t = BulletConvert::ToBt(PoseMath::Compose(nodePose, com));
    body->setWorldTransform(t);
    body->setInterpolationWorldTransform(t);
    lastNodePose = nodePose;
    lastBodyPose = BulletConvert::ToPose(t);
    // Set before ApplySettings, so its switching branch does not run here. The -1 values below
    // match no setting and make it apply mass, gravity and damping afresh.
    kinematic = rb.isKinematic;
    mass = -1.0f;
    appliedDt = -1.0f;
    ApplySettings(world, dt);
    AddToWorld(world);
}

void BodyRecord::ApplyMass() {
    float m = rb.mass;
    if (!(m > 0.0f) || !std::isfinite(m)) {
        // A mass of 0 is stored as 0.001 and so differs from the setting at each ApplySettings
        // call; the flag keeps the log to one line.
        if (!warnedMass)
            Log::Warning("Rigidbody on '" + rb.node->name + "': mass must be a number above 0; using 0.001 kg");
        warnedMass = true;
        m = kMinMass;
    }
    m = std::max(m, kMinMass);
    if (kinematic) {
        // With mass 0, forces and contacts do not move the body; only its node does.
        body->setMassProps(0.0f, btVector3(0, 0, 0));
        body->setCollisionFlags(body->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
    } else {
        body->setCollisionFlags(body->getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT);
        body->setMassProps(m, BulletConvert::ToBt(unitInertia * m));
    }
    body->updateInertiaTensor();
    mass = m;
}

void BodyRecord::ApplyGravity(bool force) {
    const glm::vec3 g = (!kinematic && rb.useGravity) ? Physics::gravity : glm::vec3(0.0f);
    if (!force && gravityApplied && g == appliedGravity) return;
    // Bullet stores gravity as a force, so it is set again after mass changes.
    body->setGravity(BulletConvert::ToBt(g));
    appliedGravity = g;
    gravityApplied = true;
}

void BodyRecord::ApplySettings(btDiscreteDynamicsWorld& world, float dt) {
    bool massChanged = false;
    if (rb.isKinematic != kinematic) {
        const bool wasIn = inWorld;
        // Bullet sorts bodies into moving and static ones when they are added, so the body is out
        // of the world while its mass and flags change. One that was outside stays outside.
        RemoveFromWorld(world);
        if (kinematic) {
            // Released: it starts where its node is now (code may have moved
            // the node in this very frame), with the velocity of its last
            // kinematic motion.
            const PoseMath::Pose nodePose = PoseMath::WorldPose(*rb.node);
            const btTransform t = BulletConvert::ToBt(PoseMath::Compose(nodePose, com));
            body->setWorldTransform(t);
            body->setInterpolationWorldTransform(t);
            lastNodePose = nodePose;
            lastBodyPose = BulletConvert::ToPose(t);
        } else {
            // Frozen: its kinematic velocity is measured from here.
            body->setInterpolationWorldTransform(body->getWorldTransform());
        }
        kinematic = rb.isKinematic;
        ApplyMass();
        massChanged = true;
        if (wasIn) AddToWorld(world);
    } else if (mass < 0.0f || (!kinematic && rb.mass != mass)) {
        ApplyMass();
        massChanged = true;
    }
    ApplyGravity(massChanged);
    if (rb.drag != appliedDrag || rb.angularDrag != appliedAngularDrag || dt != appliedDt) {
        body->setDamping(BulletDamping(rb.drag, dt), BulletDamping(rb.angularDrag, dt));
        appliedDrag = rb.drag;
        appliedAngularDrag = rb.angularDrag;
        appliedDt = dt;
    }
}

void BodyRecord::WakeJointed() {
    for (JointRecord* j : joints) {
        // A joint may have no second body, hence the null check below. Kinematic bodies never
        // sleep and need no waking.
        BodyRecord* other = j->a == this ? j->b : j->a;
        if (other && other->inWorld && !other->kinematic) other->body->activate(true);
    }
}

void BodyRecord::PushPose(btDiscreteDynamicsWorld& world) {
    if (!inWorld) return;
    // Move requests go through the node, so the comparison below sees them like any other move. A
    // part not requested keeps the node's current value. While the body is outside the world,
    // requests stay pending.
    if (movePosition || moveRotation) {
        PoseMath::Pose target = PoseMath::WorldPose(*rb.node);
        if (movePosition) target.position = moveTarget;
        if (moveRotation) target.rotation = glm::normalize(moveRotationTarget);
        PoseMath::SetWorldPose(*rb.node, target);
        movePosition = moveRotation = false;
    }
    const PoseMath::Pose nodePose = PoseMath::WorldPose(*rb.node);
    const bool jump = teleport;
    // Used up even if the node did not move, so it cannot affect a later move.
    teleport = false;
    if (!PoseMath::Differ(nodePose, lastNodePose)) return;
    lastNodePose = nodePose;
    const btTransform t = BulletConvert::ToBt(PoseMath::Compose(nodePose, com));
    // For a kinematic body that does not jump, the interpolation pose stays behind, and the gap
    // between the two becomes its motion in BeginSubsteps.
    body->setWorldTransform(t);
    if (!kinematic || jump) {
        // Teleport: the interpolation pose moves too, so no velocity arises.
        body->setInterpolationWorldTransform(t);
        if (!kinematic) body->activate(true);
        lastBodyPose = BulletConvert::ToPose(t);
    }
    world.updateSingleAabb(body.get());
    WakeJointed();
}

void BodyRecord::BeginSubsteps() {
    kinematicMoving = false;
    if (!inWorld || !kinematic) return;
    // Bullet keeps the pose of the last step as the interpolation pose.
    kinematicFrom = BulletConvert::ToPose(body->getInterpolationWorldTransform());
    kinematicTo = BulletConvert::ToPose(body->getWorldTransform());
    kinematicMoving = PoseMath::Differ(kinematicFrom, kinematicTo);
}

void BodyRecord::Substep(float fraction) {
    if (!kinematicMoving) return;
    // From x = 0 to x = 2 in four substeps, the fractions 0.25, 0.5, 0.75 and 1 give 0.5, 1, 1.5
    // and 2.
    const PoseMath::Pose p{glm::mix(kinematicFrom.position, kinematicTo.position, fraction),
                           glm::slerp(kinematicFrom.rotation, kinematicTo.rotation, fraction)};
    body->setWorldTransform(BulletConvert::ToBt(p));
}

// Called once per substep: an acceleration of 10 with dt 0.005 adds 0.05 m/s each time, 0.2 after
// four.
void BodyRecord::ApplyForces(float dt) {
    const glm::vec3 zero(0.0f);
    if (!inWorld || kinematic) return;
    if (force == zero && torque == zero && acceleration == zero && angularAcceleration == zero) return;
    body->applyCentralForce(BulletConvert::ToBt(force));
    body->applyTorque(BulletConvert::ToBt(torque));
    // Bullet integrates forces as v += F / m * dt; an acceleration is the
    // same change without the mass.
    if (acceleration != zero)
        body->setLinearVelocity(body->getLinearVelocity() + BulletConvert::ToBt(acceleration * dt));
    if (angularAcceleration != zero)
        body->setAngularVelocity(body->getAngularVelocity() + BulletConvert::ToBt(angularAcceleration * dt));
}

// Belongs after the last substep; any earlier and the remaining ones would get no force.
void BodyRecord::ClearForces() { force = torque = acceleration = angularAcceleration = glm::vec3(0.0f); }

void BodyRecord::PullPose() {
    if (!inWorld || kinematic) return;
    const PoseMath::Pose bodyPose = BulletConvert::ToPose(body->getWorldTransform());
    if (!PoseMath::Differ(bodyPose, lastBodyPose)) return;
    lastBodyPose = bodyPose;
    // Undoes the com offset. Storing the pose written here keeps the next PushPose from taking it
    // for a move made by code.
    lastNodePose = PoseMath::Compose(bodyPose, PoseMath::Inverse(com));
    PoseMath::SetWorldPose(*rb.node, lastNodePose);
}

} // namespace engine
