/*
 * Turns the settings of one joint into a Bullet constraint. Build drops the old constraint, finds
 * the joint frame in the world from the node's pose, expresses it relative to both bodies and
 * creates the constraint for the joint's kind. The connected side is captured at the first build
 * that has a body and reused afterwards, which keeps the rest pose across rebuilds. A built record
 * is listed in the joints of its bodies, and Remove undoes both the constraint and those links.
 */
#include "engine/physics/JointRecord.h"

#include <algorithm>
#include <cmath>

#include <btBulletDynamicsCommon.h>
#include <BulletDynamics/ConstraintSolver/btFixedConstraint.h>

#include "engine/core/Node.h"
#include "engine/physics/BodyRecord.h"
#include "engine/physics/BulletConvert.h"
#include "engine/physics/CharacterJoint.h"
#include "engine/physics/FixedJoint.h"
#include "engine/physics/HingeJoint.h"
#include "engine/physics/Joint.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

namespace {
constexpr float kMinSwing = 2.0f;     // degrees: Bullet's cone degenerates at 0
constexpr float kMaxSwing = 175.0f;   // degrees: the cone must stay below a half turn
constexpr float kMinTwist = 0.5f;     // degrees of half range

// A vector too short to have a direction gives the fallback instead of a division by zero.
glm::vec3 Unit(const glm::vec3& v, const glm::vec3& fallback) {
    const float l = glm::length(v);
    return l > 1e-6f ? v / l : fallback;
}

glm::vec3 AnyPerpendicular(const glm::vec3& n) {
    // The helper axis must not be nearly parallel to n, or the cross product would vanish. For n =
    // (1, 0, 0) the y axis is used and the result is (0, 0, -1).
    const glm::vec3 t = std::abs(n.x) < 0.9f ? glm::vec3(1, 0, 0) : glm::vec3(0, 1, 0);
    return glm::normalize(glm::cross(t, n));
}

// Columns x, y, z of a right-handed frame.
glm::quat Frame(const glm::vec3& x, const glm::vec3& y, const glm::vec3& z) {
    return glm::normalize(glm::quat_cast(glm::mat3(x, y, z)));
}

// The joint frame in its node's local axes: twist along x and swing1 about
// z (cone), or the hinge axis as z.
glm::quat AxisFrame(const Joint& j, JointRecord::Kind kind) {
    if (kind == JointRecord::Kind::Fixed) return glm::quat(1, 0, 0, 0);
    if (kind == JointRecord::Kind::Hinge) {
        const glm::vec3 z = Unit(j.axis, glm::vec3(1, 0, 0));
        const glm::vec3 x = AnyPerpendicular(z);
        return Frame(x, glm::cross(z, x), z);
    }
    const auto& c = static_cast<const CharacterJoint&>(j);
    const glm::vec3 x = Unit(j.axis, glm::vec3(1, 0, 0));
    // Subtracting the part along x leaves the perpendicular part: swingAxis (1, 1, 0) with x = (1,
    // 0, 0) gives (0, 1, 0). If the two axes are parallel nothing remains, and any perpendicular
    // serves.
    glm::vec3 z = c.swingAxis - glm::dot(c.swingAxis, x) * x;
    z = glm::length(z) > 1e-6f ? glm::normalize(z) : AnyPerpendicular(x);
    return Frame(x, glm::cross(z, x), z);
}

PoseMath::Pose InBody(const BodyRecord* body, const PoseMath::Pose& nodeFrame) {
    // Bullet measures constraint frames from the body's centre of mass, not from the node's
    // origin, so com is taken out first.
    return PoseMath::Compose(PoseMath::Inverse(body->com), nodeFrame);
}
} // namespace

JointRecord::JointRecord(Joint& j) : joint(j) {
    if (dynamic_cast<CharacterJoint*>(&j)) kind = Kind::Character;
    else if (dynamic_cast<HingeJoint*>(&j)) kind = Kind::Hinge;
    else kind = Kind::Fixed;
}

JointRecord::~JointRecord() = default;

JointRecord::Params JointRecord::CurrentParams() const {
    // Slots from 11 on depend on the kind, and unused ones stay zero so that snapshots of the same
    // joint can be compared.
    Params p{};
    const Joint& j = joint;
    p[0] = j.anchor.x, p[1] = j.anchor.y, p[2] = j.anchor.z;
    p[3] = j.axis.x, p[4] = j.axis.y, p[5] = j.axis.z;
    p[6] = j.connectedAnchor.x, p[7] = j.connectedAnchor.y, p[8] = j.connectedAnchor.z;
    p[9] = j.autoConfigureConnectedAnchor ? 1.0f : 0.0f;
    p[10] = j.enableCollision ? 1.0f : 0.0f;
    if (kind == Kind::Character) {
        const auto& c = static_cast<const CharacterJoint&>(j);
        p[11] = c.swingAxis.x, p[12] = c.swingAxis.y, p[13] = c.swingAxis.z;
        p[14] = c.lowTwistLimit, p[15] = c.highTwistLimit, p[16] = c.swing1Limit, p[17] = c.swing2Limit;
    } else if (kind == Kind::Hinge) {
        const auto& h = static_cast<const HingeJoint&>(j);
        p[11] = h.useLimits ? 1.0f : 0.0f;
        p[12] = h.limits.x, p[13] = h.limits.y;
    }
    return p;
}

void JointRecord::Remove(btDiscreteDynamicsWorld& world) {
    // The world must release the constraint before it is freed.
    if (constraint) world.removeConstraint(constraint.get());
    constraint.reset();
    // The records behind a and b are edited here, so they must still be alive when a joint is
    // removed.
    for (BodyRecord* r : {a, b}) {
        if (!r) continue;
        auto& list = r->joints;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
}

void JointRecord::Build(btDiscreteDynamicsWorld& world, BodyRecord* own, BodyRecord* connected) {
    // This has to come before a and b are overwritten, since it unlinks the record from the
    // previous bodies.
    Remove(world);
    a = own;
    b = connected;
    params = CurrentParams();
    dirty = false;
    // Without an own body nothing is captured either, so the rest pose is taken at a later build.
    if (!a) return;

    const Node& nodeA = *joint.node;
    const PoseMath::Pose poseA = PoseMath::WorldPose(nodeA);
    const PoseMath::Pose frameInNodeA{PoseMath::LossyScale(nodeA) * joint.anchor, AxisFrame(joint, kind)};
    const PoseMath::Pose worldFrame = PoseMath::Compose(poseA, frameInNodeA);

    PoseMath::Pose frameInNodeB;
    if (b) {
        const Node& nodeB = *b->rb.node;
        const PoseMath::Pose poseB = PoseMath::WorldPose(nodeB);
        const glm::vec3 sB = PoseMath::LossyScale(nodeB);
        if (!configured) {
            // The rotation is captured even when the connected anchor is set by hand; the flag
            // below governs the position alone.
            connectedFrame.rotation = glm::normalize(glm::conjugate(poseB.rotation) * worldFrame.rotation);
            if (joint.autoConfigureConnectedAnchor) {
                const glm::vec3 local = glm::conjugate(poseB.rotation) * (worldFrame.position - poseB.position);
                // The anchor is stored unscaled. With the connected node unrotated at x = 1 with
                // scale 2 and the joint at x = 3, local is 2 and 1 is stored; multiplying by sB
                // below restores 2. An axis of zero scale stores 0 to avoid dividing by it.
                joint.connectedAnchor = glm::vec3(sB.x != 0 ? local.x / sB.x : 0.0f, sB.y != 0 ? local.y / sB.y : 0.0f,
                                                  sB.z != 0 ? local.z / sB.z : 0.0f);
            }
            configured = true;
        }
        frameInNodeB = {sB * joint.connectedAnchor, connectedFrame.rotation};
    } else {
        if (!configured) {
            connectedFrame.rotation = worldFrame.rotation;
            if (joint.autoConfigureConnectedAnchor) joint.connectedAnchor = worldFrame.position;
            configured = true;
        }
        frameInNodeB = {joint.connectedAnchor, connectedFrame.rotation};
    }
    // Taken again because connectedAnchor may just have been written; the earlier snapshot would
    // make that look like a change by code.
    params = CurrentParams();

    btRigidBody& bodyA = *a->body;
    // Bullet's shared fixed body stands for the world, so the frame on that side is in world
    // space.
    btRigidBody& bodyB = b ? *b->body : btTypedConstraint::getFixedBody();
    const btTransform fa = BulletConvert::ToBt(InBody(a, frameInNodeA));
    const btTransform fb = BulletConvert::ToBt(b ? InBody(b, frameInNodeB) : frameInNodeB);

    switch (kind) {
    case Kind::Character: {
        const auto& c = static_cast<const CharacterJoint&>(joint);
        const float low = std::min(c.lowTwistLimit, c.highTwistLimit);
        const float high = std::max(c.lowTwistLimit, c.highTwistLimit);
        // Limits of -20 and 70 give centre 25 and span 45. With the frame turned back by 25
        // degrees, the rest pose reads -25 and the ends read -45 and 45. Equal limits still leave
        // a span of 0.5.
        const float centre = 0.5f * (low + high);
        const float span = std::max(0.5f * (high - low), kMinTwist);
        // Bullet's twist range is symmetric: centre it by turning this
        // body's frame back about the twist axis. The swing cone is measured
        // in the connected frame, which therefore must not turn.
        btTransform turned = fa;
        turned.setBasis(fa.getBasis() * btMatrix3x3(btQuaternion(btVector3(1, 0, 0), glm::radians(-centre))));
        auto cone = std::make_unique<btConeTwistConstraint>(bodyA, bodyB, turned, fb);
        cone->setLimit(glm::radians(std::clamp(c.swing1Limit, kMinSwing, kMaxSwing)),
                       glm::radians(std::clamp(c.swing2Limit, kMinSwing, kMaxSwing)), glm::radians(span));
        constraint = std::move(cone);
        break;
    }
    case Kind::Hinge: {
        const auto& h = static_cast<const HingeJoint&>(joint);
        auto hinge = std::make_unique<btHingeConstraint>(bodyA, bodyB, fa, fb, false);
        if (h.useLimits) {
            // The limits are put in order because Bullet takes a low limit above the high one as
            // no limit at all.
            const float lo = std::clamp(std::min(h.limits.x, h.limits.y), -180.0f, 180.0f);
            const float hi = std::clamp(std::max(h.limits.x, h.limits.y), -180.0f, 180.0f);
            hinge->setLimit(glm::radians(lo), glm::radians(hi));
        }
        constraint = std::move(hinge);
        break;
    }
    case Kind::Fixed: constraint = std::make_unique<btFixedConstraint>(bodyA, bodyB, fa, fb); break;
    }
    // Bullet's flag asks whether to disable collisions between the linked bodies, hence the
    // negation.
    world.addConstraint(constraint.get(), !joint.enableCollision);
    a->joints.push_back(this);
    if (b) b->joints.push_back(this);
    // A sleeping body would not react to the new constraint until something else woke it.
    a->body->activate(true);
    if (b) b->body->activate(true);
}

} // namespace engine
