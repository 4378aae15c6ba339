#pragma once
// ---------------------------------------------------------------------------
// CrashManager: turns the player's pose into a physical crash. It sits on a
// node above the passenger, whose subtree holds the passenger's rigid
// bodies and the pose model on the node named "Ragdoll".
//
// Crash() lets the pose model release the parts that are not in the brace
// position, drops the damping and starts a short force pulse: for 0.3 s,
// every physics step, each body of the subtree is pushed forward and up
// along a half sine (peak 0.15 s after the crash). Reset() shows the handles
// again and restores the pose stored at the crash.
//
// The state is class-level so the crash sequence calls it without holding
// the component. Main thread only: the frame update advances the pulse
// fader, the physics step only reads it.
// ---------------------------------------------------------------------------
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "game/Utility.h"

namespace engine {
class Rigidbody;
}
class RagdollManager;

class CrashManager : public engine::Component {
public:
    // --- Class-level state -------------------------------------------------------
    // Drives the pulse. Idle at 0 until the first crash; after it the fader
    // rests at 1 for the rest of the scene (no force, the bodies kept awake).
    static inline Utility::Fader forceFader{0.0f, Utility::Fader::Directions::up, 10.0f};
    static inline bool isCrashed = false;          // a crash was started and not yet reset
    static inline RagdollManager* body = nullptr;  // the pose model on the descendant "Ragdoll"
    static inline CrashManager* instance = nullptr;
    static inline bool releaseBack = false;        // back-in-position flag taken at the crash

    // --- Pulse -------------------------------------------------------------------
    static constexpr float pulseDuration = 0.3f;                 // seconds
    static constexpr glm::vec2 pulseScenarioA{80.0f, 40.0f};     // newtons forward, up; head can rest on the seat in front
    static constexpr glm::vec2 pulseScenarioB{40.0f, 25.0f};     // newtons forward, up
    // The force on every body for a pulse fader value (world axes: forward
    // +z, up +y): the scenario's peak times clamp(sin(pi * value), 0, 1).
    static glm::vec3 PulseForce(float faderValue, bool firstGameVersion);

    // Every active rigid body of the subtree (own node included), taken at creation.
    std::vector<engine::Rigidbody*> rigidBodies;

    // --- Operations ----------------------------------------------------------------
    // The impact; a second call before Reset() does nothing.
    static void Crash();
    // After a crash: handles shown again, start pose restored. Otherwise nothing.
    static void Reset();
    // The force pulse again, without the other crash steps.
    static void Impact();

    void Awake() override;
    void Update() override;
    void FixedUpdate() override;
    void OnDestroy() override;
};
