#pragma once
// ---------------------------------------------------------------------------
// JointRecord: the Bullet constraint of one Joint, built from the anchors in
// node space whenever the joint or one of its bodies is (re)built, so a
// rebuild never bakes in drift. Internal to engine/physics.
// ---------------------------------------------------------------------------
#include <array>
#include <memory>

#include "engine/physics/PoseMath.h"

class btTypedConstraint;
class btDiscreteDynamicsWorld;

namespace engine {

class Joint;
class Node;
class Rigidbody;
class BodyRecord;

class JointRecord {
public:
    enum class Kind : int { Character = 0, Hinge = 1, Fixed = 2 };
    using Params = std::array<float, 20>;

    explicit JointRecord(Joint& joint);
    ~JointRecord();
    JointRecord(const JointRecord&) = delete;
    JointRecord& operator=(const JointRecord&) = delete;

    Joint& joint;
    Kind kind = Kind::Fixed;
    std::unique_ptr<btTypedConstraint> constraint;
    BodyRecord* a = nullptr;               // the body on the joint's node
    BodyRecord* b = nullptr;               // the connected body; nullptr: world

    // --- Applied state -------------------------------------------------------
    bool dirty = true;
    bool active = false;
    bool lost = false;                     // the connected body went away
    Rigidbody* resolved = nullptr;         // the connected Rigidbody in use
    const Node* resolvedFrom = nullptr;    // connectedNode when `resolved` was looked up
    Rigidbody* resolvedDirect = nullptr;   // connectedBody when `resolved` was looked up
    bool configured = false;               // connected frame captured
    PoseMath::Pose connectedFrame;         // in the connected node's space (world without one), unscaled
    Params params{};
    bool warned = false;

    Params CurrentParams() const;
    // Removes the constraint and unlinks it from a and b.
    void Remove(btDiscreteDynamicsWorld& world);
    // Creates the constraint between own (the body on the joint's node;
    // nullptr: none yet, nothing is built) and connected (nullptr: world).
    void Build(btDiscreteDynamicsWorld& world, BodyRecord* own, BodyRecord* connected);
};

} // namespace engine
