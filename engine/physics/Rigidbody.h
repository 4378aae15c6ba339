#pragma once
// ---------------------------------------------------------------------------
// Rigidbody: puts its node under the physics simulation. The colliders on
// its node and on descendant nodes without a body of their own make up its
// shape; its centre of mass and inertia follow from them.
//
// A simulated body writes its world pose to its node after every physics
// step (also when the node has parents). A kinematic body follows its node
// instead: game code moves the node and the body is carried along in the
// next step, pushing simulated bodies with the velocity of that motion.
// Moving the node of a simulated body by code teleports the body.
//
// The fields are read at every physics step, so changing isKinematic, mass,
// drag or useGravity at run time takes effect in the next step. A body
// released from kinematic keeps the velocity of its last kinematic motion.
// ---------------------------------------------------------------------------
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Component.h"
#include "engine/physics/ForceMode.h"

namespace engine {

class Rigidbody : public Component {
public:
    Rigidbody() = default;
    ~Rigidbody() override;

    // --- Settings (scene fields) ------------------------------------------
    float mass = 1.0f;            // kg, above 0
    bool isKinematic = false;     // held and moved by code only; nothing pushes it
    bool useGravity = true;
    float drag = 0.0f;            // 1/s: each step scales the velocity by 1 / (1 + drag * dt)
    float angularDrag = 0.05f;    // 1/s, the same for the spin

    // --- Motion -------------------------------------------------------------
    glm::vec3 GetVelocity() const;              // m/s, of the centre of mass
    void SetVelocity(const glm::vec3& velocity);
    glm::vec3 GetAngularVelocity() const;       // rad/s about world axes
    void SetAngularVelocity(const glm::vec3& angularVelocity);

    // Force and Acceleration act during the next physics step and add up
    // until then; Impulse and VelocityChange change the velocity at once.
    // Every call wakes the body. Kinematic bodies ignore forces and set
    // velocities: their velocity is that of their node's motion.
    void AddForce(const glm::vec3& force, ForceMode mode = ForceMode::Force);
    void AddTorque(const glm::vec3& torque, ForceMode mode = ForceMode::Force);
    void AddForceAtPosition(const glm::vec3& force, const glm::vec3& worldPoint, ForceMode mode = ForceMode::Force);

    // --- Sleep --------------------------------------------------------------
    // A body at rest for two seconds sleeps until something touches or
    // moves it, or a force or WakeUp reaches it.
    void WakeUp();
    void Sleep();
    bool IsSleeping() const;

    // --- Pose ----------------------------------------------------------------
    // The node's world pose. Setting it teleports the body (no velocity).
    glm::vec3 GetPosition() const;
    void SetPosition(const glm::vec3& worldPosition);
    glm::quat GetRotation() const;
    void SetRotation(const glm::quat& worldRotation);
    // Moves the body to the pose in the next physics step; a kinematic body
    // pushes what is in its way with the velocity of that move.
    void MovePosition(const glm::vec3& worldPosition);
    void MoveRotation(const glm::quat& worldRotation);
    glm::vec3 GetWorldCenterOfMass() const;

    // --- Lifecycle -------------------------------------------------------
    void Awake() override;
    void OnDestroy() override;
};

} // namespace engine
