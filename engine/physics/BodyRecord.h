#pragma once
// ---------------------------------------------------------------------------
// BodyRecord: the Bullet side of one Rigidbody: the btRigidBody (kept for the
// record's whole life so joints and velocities survive rebuilds), its shape
// made of the solid colliders that move with it, and the frame of its
// centre of mass in its node. Internal to engine/physics.
// ---------------------------------------------------------------------------
#include <memory>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/physics/PoseMath.h"

class btRigidBody;
class btCollisionShape;
class btCompoundShape;
class btDiscreteDynamicsWorld;

namespace engine {

class Rigidbody;
class ColliderRecord;
class JointRecord;

class BodyRecord {
public:
    explicit BodyRecord(Rigidbody& rigidbody);
    ~BodyRecord();
    BodyRecord(const BodyRecord&) = delete;
    BodyRecord& operator=(const BodyRecord&) = delete;

    Rigidbody& rb;
    std::unique_ptr<btRigidBody> body;
    std::vector<ColliderRecord*> solids;   // the children of its shape, in order
    std::vector<JointRecord*> joints;      // built joints that hold this body
    int depth = 0;                         // of its node: poses are written parents first

    // --- Applied state -------------------------------------------------------
    bool active = false;                   // should be in the world
    bool inWorld = false;
    bool rebuild = true;                   // shape or membership changed
    bool kinematic = false;
    float mass = -1.0f;                    // kg as given to Bullet (dynamic)
    PoseMath::Pose com;                    // body frame in the node frame
    glm::vec3 unitInertia{1.0f / 6.0f};    // principal inertia per kg
    PoseMath::Pose lastNodePose;           // node pose last read or written
    PoseMath::Pose lastBodyPose;           // body pose at the last write-back

    // --- Requests waiting for the next step ----------------------------------
    glm::vec3 force{0.0f};                 // N, world, through the centre of mass
    glm::vec3 torque{0.0f};                // N*m, world
    glm::vec3 acceleration{0.0f};          // m/s^2, world, whatever the mass
    glm::vec3 angularAcceleration{0.0f};   // rad/s^2, world
    bool teleport = false;                 // the next node move carries no velocity
    bool movePosition = false;
    bool moveRotation = false;
    glm::vec3 moveTarget{0.0f};
    glm::quat moveRotationTarget{1.0f, 0.0f, 0.0f, 0.0f};

    // Rebuilds shape and mass from `solids` and puts the body in the world
    // when active; the caller has removed the joints that hold it.
    void Build(btDiscreteDynamicsWorld& world, float dt);
    void RemoveFromWorld(btDiscreteDynamicsWorld& world);
    // isKinematic, mass, drag, useGravity as the component has them now.
    void ApplySettings(btDiscreteDynamicsWorld& world, float dt);
    // Before a step: kinematic bodies follow their node, simulated ones are
    // teleported when code moved their node. Wakes the bodies jointed to a
    // moved one.
    void PushPose(btDiscreteDynamicsWorld& world);
    // Physics steps run as a few Bullet substeps: a kinematic body moves
    // along its step's path in even parts, and forces act in every part.
    void BeginSubsteps();
    void Substep(float fraction);   // (0, 1]: how far along the step
    void ApplyForces(float dt);     // dt of the substep; the requests stay
    void ClearForces();
    // After a step: a simulated body that moved writes its node's pose.
    void PullPose();
    void WakeJointed();

private:
    std::unique_ptr<btCollisionShape> compound;   // owned shape when there is not exactly one child
    float appliedDrag = -1.0f, appliedAngularDrag = -1.0f, appliedDt = -1.0f;
    glm::vec3 appliedGravity{0.0f};
    bool gravityApplied = false;
    bool warnedMass = false;
    bool kinematicMoving = false;
    PoseMath::Pose kinematicFrom, kinematicTo;   // body poses at the start and end of the step
    void ApplyMass();
    void ApplyGravity(bool force);
    void AddToWorld(btDiscreteDynamicsWorld& world);
};

} // namespace engine
