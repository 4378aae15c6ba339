#pragma once
// ---------------------------------------------------------------------------
// RagdollManager: the seated passenger's pose model, on the passenger's root
// node ("Ragdoll"). The passenger is a ragdoll whose bones carry bodies,
// colliders and joints; before the crash it is posed, not simulated.
//
// The posture is four class-level parameters in [0, 1] (feet, back and the
// two hands values), so the handles, the menu, the crash and the results
// read and write them without holding the passenger. Every frame the
// manager clamps and smooths them, drives feet, spine and head kinematically,
// places the hands within the arm's reach, and judges whether feet, back and
// hands are in the brace position. At the crash the parts that are not are
// handed to the physics; a reset restores the pose stored at the crash.
//
// Hands: the parameter moves the node leftHandTarget inside two linear
// tables (height, fore-aft); the hand follows a smoothed copy of it that is
// kept within the arm's length, in front of any "Limits" collider and
// inside an angular window in front of the shoulder that tilts with the
// back. While the hands handle is not being dragged the late step writes the
// parameter back from the reachable point, so the handle never stays where
// the hand cannot go.
//
// The helper step (raised after every crash with wrong hands) makes the
// hands parameter drift towards the right values once it is near them.
//
// Geometry and notation: PoseGeometry. Main thread only.
// ---------------------------------------------------------------------------
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Component.h"
#include "engine/physics/RaycastHit.h"

namespace engine {
class Node;
class Rigidbody;
} // namespace engine

class RagdollManager : public engine::Component {
public:
    // Which hand-orientation table applies; each assumes its rig's hand axes.
    enum class SkeletonType : int { MX = 0, BP = 1 };

    // --- Class-level state (survives scenes and the passenger) ---------------
    static inline float feetAlpha = 0.5f;       // 0-1, 0 the brace end (feet tucked back)
    static inline float backAlpha = 0.78f;      // 0-1, 0 fully bent (brace), 1 upright
    static inline float backAlphaLerp = 0.0f;   // smoothed backAlpha
    static inline glm::vec2 handsAlpha{0.59f, 0.67f};        // x height (0 high, 1 low), y fore-aft (0 front)
    static inline glm::vec3 targetPointLeftHand{0.0f};       // smoothed, reach-limited world target of the left hand
    static inline bool feetInRightPosition = false;
    static inline bool backInRightPosition = false;
    static inline bool handsInRightPosition = false;
    static inline std::int32_t handsHelperIndex = 0;                           // index into handsHelperValues, 0-3
    static constexpr std::array<float, 4> handsHelperValues{0.0f, 0.15f, 0.5f, 1.0f};   // drift strength per step

    static void AddHelper();   // one step up, at most to the last
    static std::int32_t GetHelper() { return handsHelperIndex; }
    static void ResetHelper() { handsHelperIndex = 0; }

    // The brace thresholds, on the raw (clamped) parameters.
    static bool FeetRight(float feet) { return std::fabs(feet) <= 0.1f; }
    static bool BackRight(float backValue) { return std::fabs(backValue) <= 0.1f; }

    // --- Bones and nodes (found by name under the root at start) -------------
    engine::Node* leftHand = nullptr;        // "Bip001 L Hand"
    engine::Node* leftForeArm = nullptr;     // "Bip001 L Forearm"
    engine::Node* leftUpperArm = nullptr;    // "Bip001 L UpperArm"; stands for the shoulder
    engine::Node* rightHand = nullptr;       // "Bip001 R Hand"
    engine::Node* rightForeArm = nullptr;    // "Bip001 R Forearm"
    engine::Node* rightUpperArm = nullptr;   // "Bip001 R UpperArm"
    engine::Node* leftFoot = nullptr;        // "Bip001 L Foot"
    engine::Node* rightFoot = nullptr;       // "Bip001 R Foot"
    // Pelvis, spine, upper spine ("Bip001 Spine1") and head.
    std::array<engine::Node*, 4> back{};
    engine::Node* spine1 = nullptr;   // direct child "A_Child_Pos_Spine" of back[1]: where the upper spine sits
    engine::Node* spine2 = nullptr;   // direct child "A_Child_Pos_Spine1" of back[2]: where the head sits
    engine::Node* leftHandTarget = nullptr;            // "leftHandTarget": moved by the hands parameter
    engine::Node* leftHandTarget_BeltFree = nullptr;   // "leftHandTarget_BeltFree": the left hand in the belt view

    // --- Pose memory -----------------------------------------------------------
    glm::vec3 leftFootStartPosition{0.0f};    // local, captured at every pose restore
    glm::vec3 rightFootStartPosition{0.0f};
    glm::quat spineStartRotation{1.0f, 0.0f, 0.0f, 0.0f};    // local rotations of the authored pose, first start only
    glm::quat spine1StartRotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::quat headStartRotation{1.0f, 0.0f, 0.0f, 0.0f};
    bool lockHands = true;    // held (kinematic); all true after every pose restore
    bool lockFeet = true;
    bool lockBack = true;
    bool lockPelvis = true;
    engine::Node* basePosition = nullptr;   // scene: root of a copy of the passenger tree holding the pose to restore
    float feetAlphaLerp = 0.45f;            // smoothed feetAlpha

    // --- Tunables (scene) --------------------------------------------------------
    glm::vec2 feetValues{0.2f, 0.5976f};        // feet local z at feetAlpha 0 and 1
    glm::vec2 backRotationValues{-29.0f, 8.0f};   // spine angle, degrees, at back 0 and 1
    glm::vec2 handsXValues{1.22f, 0.39f};       // target world y at handsAlpha.x 0 and 1; ends must differ
    glm::vec2 handsYValues{-5.4f, -6.1f};       // target world z at handsAlpha.y 0 and 1; ends must differ
    float armLength = 0.5f;                     // longest reach from the shoulder, m; 0.88 x shoulder-hand at start
    float displaceHandDown = 0.2f;              // m each hand closes in at the second attractive point
    float displaceHandUp = 0.1f;                // m each hand closes in at the first attractive point
    glm::vec2 xHandsLimit{0.21f, 0.3f};         // open interval of the target's local z for the hands flag
    float yHandsLimit = 0.96f;                  // exclusive upper bound of the target's local y for the hands flag

    std::vector<engine::Rigidbody*> allRigidbody;   // every body on the root and below, collected at start
    bool lockReleased = false;                      // true once released for the crash

    engine::Node* attractivePoint = nullptr;    // "AttractivePoint": first resting place of the hands
    engine::Node* attractivePoint2 = nullptr;   // "AttractivePoint2": second resting place

    // Right hands parameter per scenario and avatar (x and y used).
    glm::vec3 handsRightValue_A_M{0.86f, 0.408f, 0.0f};
    glm::vec3 handsRightValue_B_M{0.792f, 0.618f, 0.0f};
    glm::vec3 handsRightValue_A_F{0.86f, 0.408f, 0.0f};
    glm::vec3 handsRightValue_B_F{0.853f, 0.479f, 0.0f};
    SkeletonType skeletonType = SkeletonType::BP;   // scene

    // --- Working values of the hands step, kept between frames -------------------
    glm::vec3 handTargetPos{0.0f};
    glm::vec3 targetPointLeftHandLerp{0.0f};
    glm::vec3 centerPoint{0.0f};
    glm::vec3 handDirection{0.0f};
    glm::vec3 upAngleLimit{0.0f};
    glm::vec3 downAngleLimit{0.0f};
    engine::RaycastHit hit;   // last hit of the reach ray

    // --- Operations -----------------------------------------------------------
    // The right hands parameter for the loaded scenario and the avatar
    // (gender 1 male, anything else female).
    glm::vec3 HandsRightValue() const;

    // Restores the stored pose and holds every part. initializeBack also
    // takes the trunk's current local rotations as the ones the back bends
    // from (first start only, so repeated crashes do not add up).
    void SetStartPosition(bool initializeBack);
    // Applies the lock flags to the bodies (kinematic) and to the hand and
    // foot colliders (triggers while held).
    void SetKinematic(bool isCrash);
    // Damping of every body; the forearms keep their linear damping.
    void SetDrag(float drag, float angularDrag);
    // Stores the current pose for the next restore, then lets the parts
    // whose flag is false fall to the physics (the pelvis stays held).
    void ReleaseLock(bool lockHands, bool lockFeet, bool lockBack);
    void ReleaseAll();

    // The nearest world point to P that the left hand may reach: within
    // [0.13, armLength] of the shoulder (moved level with P across), short
    // of any "Limits" collider and inside the back-tilted window in front.
    glm::vec3 CalculateHandPointLimited(const glm::vec3& leftHandTargetPoint);
    // handsAlpha from the target node's world position (inverse tables,
    // not clamped).
    void InitHandsAlpha();

    void Start() override;
    void Update() override;
    void LateUpdate() override;

private:
    void FindParts();
    void UpdateFeet();
    void UpdateBack();
    void HandsStep(float dt);
    void JudgePosture();
    bool HandsReady() const;
    bool BackReady() const;
    bool degenerateTableLogged = false;
};
