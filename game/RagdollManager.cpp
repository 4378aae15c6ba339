/*
 * Poses the passenger's feet, trunk and hands from parameters between 0 and 1, then releases the
 * bones to the physics. Update clamps and smooths the parameters, moves the parts that are still
 * locked and judges the posture; the hands step runs its target through CalculateHandPointLimited,
 * and LateUpdate turns the reached point back into a parameter so that the two agree. The lock
 * flags decide which bodies are kinematic, while lockReleased stops the posing until
 * SetStartPosition clears it. Start must find the parts first, because the later steps use the
 * nodes it stores.
 */
#include "game/RagdollManager.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "game/CameraManager.h"
#include "game/GameManager.h"
#include "game/PoseGeometry.h"
#include "game/RagDollGUI.h"
#include "game/Utility.h"
#include "profile/ProfileManager.h"

using PG = PoseGeometry;

namespace {

constexpr float kRayLength = 10.0f;     // m: farther than any reach, so "no hit" never limits
constexpr float kMinReach = 0.13f;      // m: the hand never folds into the shoulder
constexpr float kHandsSpread = 0.7f;    // m along world x between the two hands
// A vector no longer than this counts as having no direction and becomes zero instead of being
// divided by a tiny length.
constexpr float kDirectionEpsilon = 0.00001f;

engine::Rigidbody* BodyOf(const engine::Node* n) { return n ? n->GetComponent<engine::Rigidbody>() : nullptr; }

// A missing node or a node without a body is skipped, so callers need not check their parts.
void SetBodyKinematic(const engine::Node* n, bool kinematic) {
    if (engine::Rigidbody* body = BodyOf(n)) body->isKinematic = kinematic;
}

// The colliders that move with the part: those of its own body, or the
// node's own ones when the part has no body.
void SetPartTrigger(const engine::Node* n, bool trigger) {
    if (!n) return;
    engine::Rigidbody* body = BodyOf(n);
    // The search can also reach colliders of other bodies further down the bone chain; the test
    // leaves those as they are.
    for (engine::Collider* c : n->GetComponentsInChildren<engine::Collider>(true))
        if (body ? c->AttachedRigidbody() == body : c->node == n) c->isTrigger = trigger;
}

glm::vec3 Normalised(const glm::vec3& v) {
    const float length = glm::length(v);
    return length > kDirectionEpsilon ? v / length : glm::vec3(0.0f);
}

} // namespace

// --- Helper step -------------------------------------------------------------

void RagdollManager::AddHelper() {
    // The size is cast to signed before the subtraction, so an empty list gives -1 and the index
    // stays put. With three values it stops at 2.
    if (handsHelperIndex < static_cast<std::int32_t>(handsHelperValues.size()) - 1) ++handsHelperIndex;
}

glm::vec3 RagdollManager::HandsRightValue() const {
    const bool male = ProfileManager::gender == 1;
    if (GameManager::firstGameVersion) return male ? handsRightValue_A_M : handsRightValue_A_F;
    return male ? handsRightValue_B_M : handsRightValue_B_F;
}

// --- Start and pose restore -----------------------------------------------------

void RagdollManager::FindParts() {
    const engine::Node* root = node;
    std::string missing;
    // Collects each name that is not found, so one warning can list them together.
    auto find = [&](const char* name) {
        engine::Node* n = Utility::RecursiveSearch(root, name);
        if (!n) missing += std::string(missing.empty() ? "" : ", ") + "\"" + name + "\"";
        return n;
    };
    leftHand = find("Bip001 L Hand");
    leftForeArm = find("Bip001 L Forearm");
    leftUpperArm = find("Bip001 L UpperArm");
    rightHand = find("Bip001 R Hand");
    rightForeArm = find("Bip001 R Forearm");
    rightUpperArm = find("Bip001 R UpperArm");
    leftFoot = find("Bip001 L Foot");
    rightFoot = find("Bip001 R Foot");
    leftHandTarget = find("leftHandTarget");
    attractivePoint = find("AttractivePoint");
    attractivePoint2 = find("AttractivePoint2");
    leftHandTarget_BeltFree = find("leftHandTarget_BeltFree");
    // The order matters: SetKinematic ties entry 0 to lockPelvis and entries 1 to 3 to lockBack,
    // and UpdateBack bends 1 to 3 by index.
    back = {find("Bip001 Pelvis"), find("Bip001 Spine"), find("Bip001 Spine1"), find("Bip001 Head")};
    // Each anchor hangs under one trunk bone and marks where the next one sits: spine1 carries
    // back[2], spine2 carries back[3].
    spine1 = back[1] ? back[1]->Find("A_Child_Pos_Spine") : nullptr;
    spine2 = back[2] ? back[2]->Find("A_Child_Pos_Spine1") : nullptr;
    if (back[1] && !spine1) missing += std::string(missing.empty() ? "" : ", ") + "\"A_Child_Pos_Spine\"";
    if (back[2] && !spine2) missing += std::string(missing.empty() ? "" : ", ") + "\"A_Child_Pos_Spine1\"";
    if (!basePosition) missing += std::string(missing.empty() ? "" : ", ") + "basePosition";
    if (!missing.empty())
        engine::Log::Warning("RagdollManager on " + node->name + ": the passenger lacks " + missing +
                             "; those parts are not posed");
}

void RagdollManager::Start() {
    // The feet start at their target, smoothed value included. The back gets only its target, so
    // backAlphaLerp glides to 0.78 from whatever it held.
    feetAlphaLerp = 0.45f;
    feetAlpha = 0.45f;
    backAlpha = 0.78f;
    lockReleased = false;
    FindParts();
    // Measured before SetStartPosition pastes basePosition over the pose: 0.50 m from shoulder to
    // hand gives a reach of 0.44 m.
    if (leftUpperArm && leftHand)
        armLength = 0.88f * glm::distance(leftUpperArm->GetPosition(), leftHand->GetPosition());
    // HandsStep smooths from the previous frame's target, so the first frame needs a starting
    // point.
    if (leftHandTarget) targetPointLeftHand = leftHandTarget->GetPosition();
    // Must be filled before SetStartPosition, whose SetDrag call goes through this list.
    allRigidbody = node->GetComponentsInChildren<engine::Rigidbody>(true);
    SetStartPosition(true);
    ResetHelper();
    // The physics configures joints from the poses it sees first. Show it the
    // authored pose now, before the first update bends the trunk, or the arms
    // would hang from wherever the first frame left the shoulders.
    engine::Physics::SyncTransforms();
}

void RagdollManager::SetStartPosition(bool initializeBack) {
    lockHands = lockFeet = lockBack = lockPelvis = true;
    // Pasted before the foot positions and trunk rotations are recorded, since those must describe
    // the base pose.
    if (basePosition) Utility::PasteTransforms(node, Utility::CopyTransforms(basePosition));
    SetKinematic(false);
    if (leftFoot) leftFootStartPosition = leftFoot->localPosition;
    if (rightFoot) rightFootStartPosition = rightFoot->localPosition;
    lockReleased = false;
    // ReleaseLock overwrites basePosition with the posed body. Recording the rotations again after
    // that would make UpdateBack add its bend to an already bent trunk, so a restore to such a
    // pose needs false.
    if (initializeBack) {
        if (back[1]) spineStartRotation = back[1]->localRotation;
        if (back[2]) spine1StartRotation = back[2]->localRotation;
        if (back[3]) headStartRotation = back[3]->localRotation;
    }
    // Heavy damping keeps the bodies left to the physics from swinging while the pose is adjusted.
    SetDrag(1000.0f, 1000.0f);
}

// --- Holds ------------------------------------------------------------------------

void RagdollManager::SetKinematic(bool isCrash) {
    SetBodyKinematic(leftHand, lockHands);
    SetBodyKinematic(rightHand, lockHands);
    if (isCrash) {
        SetBodyKinematic(leftForeArm, lockHands);
        SetBodyKinematic(rightForeArm, lockHands);
    }
    // While posing, the upper arms are left to the physics and the hands are held; in a crash the
    // whole arm follows lockHands.
    SetBodyKinematic(leftUpperArm, isCrash ? lockHands : false);
    SetBodyKinematic(rightUpperArm, isCrash ? lockHands : false);
    SetBodyKinematic(leftFoot, lockFeet);
    SetBodyKinematic(rightFoot, lockFeet);
    SetBodyKinematic(back[0], lockPelvis);
    for (int i = 1; i < 4; ++i) SetBodyKinematic(back[i], lockBack);

    // Held hands and feet are triggers, so they pass through things without pushing them; released
    // ones become solid.
    SetPartTrigger(leftHand, lockHands);
    SetPartTrigger(rightHand, lockHands);
    SetPartTrigger(leftFoot, lockFeet);
    SetPartTrigger(rightFoot, lockFeet);
}

void RagdollManager::SetDrag(float drag, float angularDrag) {
    for (engine::Rigidbody* body : allRigidbody) {
        if (!body) continue;
        body->angularDrag = angularDrag;
        const std::string& name = body->node->name;
        // The forearms get the angular drag but keep their own linear drag.
        if (name != "Bip001 L Forearm" && name != "Bip001 R Forearm") body->drag = drag;
    }
}

void RagdollManager::ReleaseLock(bool lockHandsValue, bool lockFeetValue, bool lockBackValue) {
    // Saves the pose at release, so a later SetStartPosition returns to it. lockPelvis is not
    // changed here, so a held pelvis stays held until ReleaseAll.
    if (basePosition) Utility::PasteTransforms(basePosition, Utility::CopyTransforms(node));
    lockHands = lockHandsValue;
    lockFeet = lockFeetValue;
    lockBack = lockBackValue;
    lockReleased = true;
    SetKinematic(true);
}

void RagdollManager::ReleaseAll() {
    lockHands = lockFeet = lockBack = lockPelvis = false;
    lockReleased = true;
    SetKinematic(true);
}

// --- Per-frame update ------------------------------------------------------------

bool RagdollManager::BackReady() const { return back[1] && back[2] && back[3] && spine1 && spine2; }

// The right forearm and upper arm are not required, because HandsStep does not read them.
bool RagdollManager::HandsReady() const {
    return leftHand && leftForeArm && leftUpperArm && rightHand && leftHandTarget && leftHandTarget_BeltFree &&
           attractivePoint && attractivePoint2;
}

void RagdollManager::Update() {
    const float dt = engine::Time::deltaTime;
    // RagDollGUI::ApplyDrag adds movement without limits, so the range is restored here before
    // anything uses the values.
    feetAlpha = PG::Clamp01(feetAlpha);
    backAlpha = PG::Clamp01(backAlpha);
    handsAlpha.x = PG::Clamp01(handsAlpha.x);
    handsAlpha.y = PG::Clamp01(handsAlpha.y);

    // At dt 0.02 this closes 30% of the remaining gap per frame. Lerp clamps its factor, so a long
    // frame lands on the target and cannot overshoot.
    feetAlphaLerp = PG::Lerp(feetAlphaLerp, feetAlpha, 15.0f * dt);
    backAlphaLerp = PG::Lerp(backAlphaLerp, backAlpha, 15.0f * dt);

    if (!lockReleased) {
        if (lockFeet) UpdateFeet();
        if (lockBack) UpdateBack();
        if (lockHands) HandsStep(dt);
    }
    JudgePosture();
}

void RagdollManager::UpdateFeet() {
    // Only local z moves: 0.45 puts the feet 45% of the way from feetValues.x to feetValues.y.
    const float z = PG::Lerp(feetValues.x, feetValues.y, feetAlphaLerp);
    if (leftFoot) leftFoot->localPosition = {leftFootStartPosition.x, leftFootStartPosition.y, z};
    if (rightFoot) rightFoot->localPosition = {rightFootStartPosition.x, rightFootStartPosition.y, z};
}

void RagdollManager::UpdateBack() {
    if (!BackReady()) return;
    const bool scenarioA = GameManager::firstGameVersion;
    // In scenario B the passenger sits up while the camera shows the belt, so
    // the buckle stays in view.
    const float o = scenarioA ? 0.0f : (1.0f - CameraManager::alfaBelt) * 0.4f;
    // In scenario B's full belt view a back of 0.78 gives 0.78 + 0.4 = 1.18, clamped to 1.
    const float s = PG::Clamp01(backAlphaLerp + o);
    const float a = PG::Lerp(backRotationValues.x, backRotationValues.y, s);
    // The bones are siblings, so each gets its whole angle rather than adding to the one below: a
    // = -20 turns back[1] by -20 and back[2] by -30 degrees.
    back[1]->localRotation = PG::R(a, PG::Left()) * spineStartRotation;
    back[2]->localRotation = PG::R(1.5f * a, PG::Left()) * spine1StartRotation;
    // Without a seat to rest on (scenario B) the head tucks further down.
    const float d = scenarioA ? 0.0f : (ProfileManager::gender == 1 ? 30.0f : 15.0f);
    // d shifts only the end at s = 0, so the extra tuck fades as the back rises: with d = 30 and s
    // = 0.5 it is 1.2 * 15 = 18 degrees.
    const float h = 1.2f * PG::Lerp(backRotationValues.x - d, backRotationValues.y, s);
    back[3]->localRotation = PG::R(h, PG::Left()) * headStartRotation;
    // The trunk bones are siblings, so each is carried to the anchor its
    // lower neighbour now holds.
    back[2]->SetPosition(spine1->GetPosition());
    back[3]->SetPosition(spine2->GetPosition());
}

void RagdollManager::HandsStep(float dt) {
    if (!HandsReady()) return;
    const float alfaBelt = CameraManager::alfaBelt;

    // 1. Target from the parameter; world x stays where the scene put it.
    const glm::vec3 p = leftHandTarget->GetPosition();
    // Despite the names, handsAlpha.x with handsXValues sets the height (world y), and
    // handsAlpha.y with handsYValues the forward distance (world z).
    handTargetPos = {p.x, PG::Lerp(handsXValues.x, handsXValues.y, handsAlpha.x),
                     PG::Lerp(handsYValues.x, handsYValues.y, handsAlpha.y)};
    leftHandTarget->SetPosition(handTargetPos);

    // 2. Helper drift; the node follows next frame.
    const glm::vec3 r = HandsRightValue();
    const float gap = std::sqrt((handsAlpha.x - r.x) * (handsAlpha.x - r.x) + (handsAlpha.y - r.y) * (handsAlpha.y - r.y));
    // The distance is in parameter units, not metres. Outside a hands drag LateUpdate derives the
    // parameter again from the reached point, replacing this drift.
    if (gap < 0.18f) {
        const int step = std::clamp(handsHelperIndex, 0, static_cast<int>(handsHelperValues.size()) - 1);
        const float k = 2.0f * dt * handsHelperValues[static_cast<std::size_t>(step)];
        handsAlpha.x = PG::Lerp(handsAlpha.x, r.x, k);
        handsAlpha.y = PG::Lerp(handsAlpha.y, r.y, k);
    }

    // 3. Forearm tilt in the vertical plane: 0 hanging, 90 level in front.
    const glm::vec3 h = leftHand->GetPosition();
    const glm::vec3 f = leftForeArm->GetPosition();
    // Sideways distance is dropped, and a hand behind the forearm node counts as level with it in
    // z. A hand 0.1 below and 0.1 in front gives 45 degrees.
    const glm::vec3 d{0.0f, h.y - f.y, std::max(h.z - f.z, 0.0f)};
    const float theta = PG::Angle(d, PG::Down());

    // 4. Base orientations by rig.
    glm::quat leftRotation = leftHand->GetRotation();
    glm::quat rightRotation = rightHand->GetRotation();
    const glm::quat tilt = PG::R(theta, PG::Left());
    switch (skeletonType) {
    case SkeletonType::MX:
        leftRotation = tilt * PG::R(-181.1f, PG::Forward()) * PG::R(-124.5f, PG::Up());
        rightRotation = tilt * PG::R(206.7f, PG::Forward()) * PG::R(129.7f, PG::Up());
        break;
    case SkeletonType::BP:
        leftRotation = tilt * PG::R(84.0f, PG::Forward()) * PG::R(206.0f, PG::Right());
        rightRotation = tilt * PG::R(84.0f, PG::Forward()) * PG::R(-32.6f, PG::Right());
        break;
    }

    // 5. Attraction weights from last frame's target; world x is ignored.
    const glm::vec3 t = targetPointLeftHand;
    const float b = backAlpha;
    const glm::vec3 a1 = attractivePoint->GetPosition();
    const glm::vec3 a2 = attractivePoint2->GetPosition();
    const float d1 = std::sqrt((t.y - a1.y) * (t.y - a1.y) + (t.z - a1.z) * (t.z - a1.z));
    const float d2 = std::sqrt((t.y - a2.y) * (t.y - a2.y) + (t.z - a2.z) * (t.z - a2.z));
    // Leaning and distance both weaken the pull: b = 0.4 and d1 = 0.15 give 1 - 0.2 - 0.5 = 0.3.
    // At b = 1 the weight cannot exceed 0.5.
    const float w1 = PG::Clamp01(1.0f - 0.5f * b - std::min(d1, 0.3f) / 0.3f);
    const float w2 = PG::Clamp01(1.0f - 0.5f * b - std::min(d2, 0.15f) / 0.15f);

    // 6. Orientation blends.
    const glm::quat r1 = attractivePoint->GetRotation();
    const glm::quat r2 = attractivePoint2->GetRotation();
    // The order sets the priority: the second point's blend comes later, so at w2 = 1 it replaces
    // the first one entirely. The belt comes last and affects the left hand alone.
    leftRotation = PG::Blend(leftRotation, r1, w1);
    rightRotation = PG::Blend(rightRotation, r1, w1);
    leftRotation = PG::Blend(leftRotation, r2, w2);
    rightRotation = PG::Blend(rightRotation, PG::R(180.0f, PG::Up()) * r2, w2);
    leftRotation = PG::Blend(leftRotation, leftHandTarget_BeltFree->GetRotation(), 1.0f - alfaBelt);

    // 7. Smoothed target, limited before and after smoothing.
    const glm::vec3 q = CalculateHandPointLimited(leftHandTarget->GetPosition());
    // Limited again because a point between two allowed points need not be allowed itself, and the
    // trunk may have moved since the last frame.
    targetPointLeftHand = CalculateHandPointLimited(PG::Lerp(t, q, 10.0f * dt));

    // 8. Hand positions: 0.7 apart, closing in near the attractive points;
    // the left hand holds the belt's free end in the belt view.
    const float s = w1 * displaceHandUp + w2 * displaceHandDown;
    const glm::vec3 T = targetPointLeftHand;
    rightHand->SetPosition({T.x + kHandsSpread - s, T.y, T.z});
    rightHand->SetRotation(rightRotation);
    leftHand->SetPosition(PG::Lerp(leftHandTarget_BeltFree->GetPosition(), glm::vec3(T.x + s, T.y, T.z), alfaBelt));
    leftHand->SetRotation(leftRotation);
}

void RagdollManager::JudgePosture() {
    feetInRightPosition = FeetRight(feetAlpha);
    backInRightPosition = BackRight(backAlpha);
    if (!leftHandTarget) {
        handsInRightPosition = false;
        return;
    }
    // xHandsLimit bounds local z and yHandsLimit local y. The comparisons are strict, so a hand
    // exactly on a limit counts as wrong.
    const glm::vec3 p = leftHandTarget->localPosition;
    handsInRightPosition = p.z > xHandsLimit.x && p.z < xHandsLimit.y && p.y < yHandsLimit;
}

// --- Reach ---------------------------------------------------------------------------

glm::vec3 RagdollManager::CalculateHandPointLimited(const glm::vec3& P) {
    if (!leftUpperArm) return P;
    const glm::vec3 S = leftUpperArm->GetPosition();
    // The centre takes its x from P, so the limits work in a vertical plane and never shift the
    // hand sideways.
    centerPoint = {P.x, S.y, S.z};
    const glm::vec3 c = centerPoint;
    handDirection = P - c;
    const glm::vec3 u = handDirection;
    const float length = glm::length(u);

    float dist = kRayLength;
    const int limitsLayer = engine::Layers::Find("Limits");
    if (limitsLayer >= 0 && length > 0.0f) {
        engine::RaycastHit rayHit;
        // The seat in front may be a trigger (its contacts mark the injuries),
        // and it still bounds the reach.
        if (engine::Physics::Raycast(c, u / length, kRayLength, 1u << limitsLayer, &rayHit, true)) {
            hit = rayHit;
            dist = rayHit.distance;
        }
    }

    const glm::vec3 n = length > kDirectionEpsilon ? u / length : glm::vec3(0.0f);
    // The hit distance is applied last and overrides the minimum reach. With an arm of 0.44, a
    // length of 0.60 and a hit at 0.30 give 0.30; a hit at 0.10 gives 0.10.
    float L = std::min(std::max(length, kMinReach), armLength);
    L = std::min(L, dist);
    targetPointLeftHandLerp = c + n * L;

    const float a = PG::Clamp01(backAlphaLerp);
    const float base = PG::Lerp(backRotationValues.x, backRotationValues.y, a);
    // With base = -20 and a = 0.5 the upper limit leans 57.5 degrees forward from straight up, and
    // the lower one 30 degrees backward from straight down.
    upAngleLimit = Normalised(PG::R(base - 25.0f - 25.0f * a, PG::Left()) * PG::Up());
    downAngleLimit = Normalised(PG::R(base - 10.0f, PG::Left()) * PG::Down());

    const float alphaUp = Utility::SignedAngle(u, upAngleLimit);
    const float alphaDown = Utility::SignedAngle(u, downAngleLimit);
    // Only the limit nearer in angle is tested. A direction past it is replaced by the limit
    // itself at the same length L, so the hand slides along the boundary.
    if (std::fabs(alphaUp) < std::fabs(alphaDown)) return alphaUp > 0.0f ? c + upAngleLimit * L : targetPointLeftHandLerp;
    return alphaDown < 0.0f ? c + downAngleLimit * L : targetPointLeftHandLerp;
}

void RagdollManager::InitHandsAlpha() {
    if (!leftHandTarget) return;
    const float spanX = handsXValues.x - handsXValues.y;
    const float spanY = handsYValues.x - handsYValues.y;
    if (spanX == 0.0f || spanY == 0.0f) {
        // Equal table ends would divide by zero and poison the parameter with
        // infinities; the parameter keeps its value instead.
        if (!degenerateTableLogged) {
            // LateUpdate gets here frame after frame, so the flag keeps the warning to one.
            degenerateTableLogged = true;
            engine::Log::Warning("RagdollManager on " + node->name +
                                 ": handsXValues or handsYValues has equal ends; the hands parameter is not derived");
        }
        return;
    }
    const glm::vec3 p = leftHandTarget->GetPosition();
    // Inverts the Lerp of HandsStep. With handsXValues (0.6, 1.0) and p.y = 0.9 this is 1 - (-0.1
    // / -0.4) = 0.75. The result may leave 0 to 1; Update clamps it.
    handsAlpha.x = 1.0f - (p.y - handsXValues.y) / spanX;
    handsAlpha.y = 1.0f - (p.z - handsYValues.y) / spanY;
}

// --- Late step -------------------------------------------------------------------------

void RagdollManager::LateUpdate() {
    const bool dragging = RagDollGUI::selected == RagDollGUI::SelectedPart::Hands;
    // During a drag the parameter belongs to the pointer. Deriving it from the smoothed point,
    // which lags behind, would cancel much of each movement.
    if (dragging && !engine::Input::GetMouseButtonDown(0) && !engine::Input::GetMouseButtonUp(0)) return;
    if (!leftHandTarget) return;
    // Must precede InitHandsAlpha, which reads this node's position.
    leftHandTarget->SetPosition(targetPointLeftHand);
    InitHandsAlpha();
}
