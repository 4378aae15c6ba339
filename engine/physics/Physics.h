#pragma once
// ---------------------------------------------------------------------------
// Physics: the rigid-body world (on Bullet 3, hidden behind this facade) and
// the FrameService that steps it. Every fixed step of the Loop (0.02 s, after
// FixedUpdate) runs one physics step:
//
//   1. picks up what changed since the last step: components added or
//      removed, nodes (de)activated, isTrigger / isKinematic / sizes / joint
//      settings changed, kinematic and static nodes moved by code;
//   2. advances the simulation by dt;
//   3. writes the poses of simulated bodies back to their nodes;
//   4. sends the trigger notices (OnTriggerEnter / Stay / Exit).
//
//   engine::RegisterPhysicsComponents();   // scene files can create them
//   engine::Physics::Install();            // adds the service to the Loop
//
// Layers: contacts and trigger notices between two layers can be switched
// off (IgnoreLayerCollision). A static collider or a trigger counts on its
// own node's layer; the solid colliders of a body on the body node's layer.
// Ray casts take a mask of layers and test each collider on its own node's
// layer.
// ---------------------------------------------------------------------------
#include <array>
#include <cstdint>
#include <limits>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/FrameService.h"
#include "engine/core/Layers.h"
#include "engine/physics/RaycastHit.h"

namespace engine {

class Physics : public FrameService {
public:
    // --- World settings -------------------------------------------------
    static inline glm::vec3 gravity{0.0f, -9.81f, 0.0f};   // m/s^2, read every step
    static inline int solverIterations = 10;                // constraint solver passes per substep
    // Bullet steps per physics step. Two halve the joint stretch under the
    // crash's force pulse (chains of light limbs pulled hard) for twice the
    // solver time; forces, drag and kinematic motion are spread over them.
    static inline int substeps = 2;

    // Contacts and trigger notices between the two layers on or off.
    static void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);
    static bool GetIgnoreLayerCollision(int layerA, int layerB);
    static bool LayersCollide(int layerA, int layerB) { return !GetIgnoreLayerCollision(layerA, layerB); }

    // --- Queries ------------------------------------------------------------
    // The nearest collider along the ray on a layer of layerMask, within
    // maxDistance (m) of the origin. Trigger colliders are seen only with
    // hitTriggers. False (and *hit untouched) when nothing is hit or the
    // direction is zero. Sees the scene as it is now, also between steps.
    static constexpr float kInfinity = std::numeric_limits<float>::infinity();
    static bool Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance = kInfinity,
                        std::uint32_t layerMask = Layers::kAll, RaycastHit* hit = nullptr, bool hitTriggers = false);
    // Every collider along the ray (same filters), in the order the world
    // finds them: not sorted by distance. Empty when nothing is hit.
    static std::vector<RaycastHit> RaycastAll(const glm::vec3& origin, const glm::vec3& direction,
                                              float maxDistance = kInfinity, std::uint32_t layerMask = Layers::kAll,
                                              bool hitTriggers = false);

    // Picks up now what the next step would: new or removed components,
    // changed settings, nodes moved by code. Joints take their rest pose from
    // what they see at this point, so a component that poses bodies in its
    // first frame calls it first to pin the authored pose.
    static void SyncTransforms();

    // --- Stepping -----------------------------------------------------------
    // One physics step of dt seconds with its trigger notices. The Loop calls
    // it through the service; tests and tools may call it directly.
    static void Simulate(float dt);
    static Physics& Service();
    static void Install();      // Loop::AddService(&Service())
    // Drops the world and every Bullet object (tests, shutdown); components
    // still alive simply stop being simulated.
    static void Reset();

    void PhysicsStep(float dt) override { Simulate(dt); }

private:
    static inline std::array<std::uint32_t, Layers::kCount> collisionMatrix = [] {
        std::array<std::uint32_t, Layers::kCount> m{};
        m.fill(0xFFFFFFFFu);
        return m;
    }();
};

} // namespace engine
