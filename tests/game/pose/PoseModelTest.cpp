// The pose model on a small passenger built in code: start, clamping and
// smoothing, feet and back driving, the right-position thresholds, the
// helper step, the holds at the crash and the restore after it.
#include "PoseFixture.h"

#include <string>
#include <vector>

#include "engine/core/Log.h"

using namespace posetest;
using PG = PoseGeometry;

namespace {
// Follows the pose model through its life: Start sets parameters, each update clamps, smooths and
// drives the bones, the crash lets go of parts, and a reset takes them back. The parameters are
// statics that outlive a test's scene, so what one test leaves behind can reach the next. Values
// planted before the first Frame can be overwritten by Start, so tests of the update run one frame
// first and plant afterwards. UpdateOnly keeps the late step from rewriting the hands parameter.
class PoseModelTest : public PoseFixture {};
} // namespace

TEST_F(PoseModelTest, StartSetsFeetAndBackButKeepsTheHandsAndTheSmoothedBack) {
    RagdollManager::feetAlpha = 0.9f;
    RagdollManager::backAlpha = 0.2f;
    RagdollManager::backAlphaLerp = 0.3f;
    RagdollManager::handsHelperIndex = 2;
    // Start and the first update both run in this one frame, so the smoothed back has already
    // closed a quarter of its gap: 0.3 + 0.48 * 0.25 = 0.42. Had Start reset it as well, no trace
    // of the 0.3 would be left.
    Frame();
    EXPECT_FLOAT_EQ(RagdollManager::feetAlpha, 0.45f);
    EXPECT_FLOAT_EQ(RagdollManager::backAlpha, 0.78f);
    // The trunk of a later scene starts from the previous smoothed bend.
    EXPECT_FLOAT_EQ(RagdollManager::backAlphaLerp, 0.3f + (0.78f - 0.3f) * 0.25f);
    EXPECT_EQ(RagdollManager::handsHelperIndex, 0);
    // The hand hangs 0.5 below the shoulder and the reach is 0.88 of that, 0.44.
    EXPECT_FLOAT_EQ(rm->armLength, 0.88f * 0.5f);
    EXPECT_FALSE(rm->lockReleased);
    EXPECT_EQ(rm->back[0], pelvis);
    EXPECT_EQ(rm->back[3], head);
    EXPECT_EQ(rm->spine1, spine->Find("A_Child_Pos_Spine"));
    EXPECT_EQ(rm->allRigidbody.size(), 12u);
    for (engine::Rigidbody* body : rm->allRigidbody) EXPECT_EQ(body->angularDrag, 1000.0f) << body->node->name;
}

TEST_F(PoseModelTest, FirstFrameMovesTheHandsTargetOneSmoothingStepFromItsAuthoredPlace) {
    const glm::vec3 authored = target->GetPosition();
    RagdollManager::handsAlpha = {0.59f, 0.67f};
    Frame();
    // The point the parameter gives lies inside the reach, so neither limit
    // acts: the target closes a sixth of the way (10 * dt) in one frame.
    const glm::vec3 fromParameter{authored.x, 1.22f + (0.39f - 1.22f) * 0.59f, -5.4f + (-6.1f + 5.4f) * 0.67f};
    // Parameter (0.59, 0.67) stands for height 0.7303 and depth -5.869; a sixth of the way there
    // from 0.9 and -5.7 is 0.8717 and -5.7282. The late step then writes that place back, so the
    // parameter becomes about (0.42, 0.47).
    const glm::vec3 expected = authored + (fromParameter - authored) * (10.0f * kDt);
    ExpectNear(RagdollManager::targetPointLeftHand, expected);
    ExpectNear(target->GetPosition(), expected);
    EXPECT_NEAR(RagdollManager::handsAlpha.x, 1.0f - (expected.y - 0.39f) / (1.22f - 0.39f), 1e-4f);
    EXPECT_NEAR(RagdollManager::handsAlpha.y, 1.0f - (expected.z + 6.1f) / (-5.4f + 6.1f), 1e-4f);
}

TEST_F(PoseModelTest, ParametersAreClampedAndTheFeetCloseAQuarterOfTheGapPerFrame) {
    Frame();
    const glm::vec3 start = rm->leftFootStartPosition;
    RagdollManager::feetAlpha = 1.7f;
    RagdollManager::backAlpha = -0.4f;
    RagdollManager::handsAlpha = {-2.0f, 3.0f};
    float smoothed = rm->feetAlphaLerp;
    for (int frame = 0; frame < 3; ++frame) {
        // A whole frame would let the late step rewrite the clamped hands parameter from the
        // target, and the last two checks read it.
        UpdateOnly();
        EXPECT_EQ(RagdollManager::feetAlpha, 1.0f);
        smoothed += (1.0f - smoothed) * 0.25f;
        EXPECT_NEAR(rm->feetAlphaLerp, smoothed, 1e-6f);
        const float z = 0.2f + (0.5976f - 0.2f) * smoothed;
        ExpectNear(lFoot->localPosition, {start.x, start.y, z}, 1e-5f);
        EXPECT_NEAR(rFoot->localPosition.z, z, 1e-5f);
    }
    EXPECT_EQ(RagdollManager::backAlpha, 0.0f);
    EXPECT_EQ(RagdollManager::handsAlpha.x, 0.0f);
    EXPECT_EQ(RagdollManager::handsAlpha.y, 1.0f);
}

// The limit itself still counts as right, while 0.1001 does not. Clamping comes before the
// verdict, and -3 passes either way.
TEST_F(PoseModelTest, FeetAndBackAreRightUpToExactlyATenthOnTheRawParameter) {
    Frame();
    struct Case {
        float value;
        bool right;
    } cases[] = {{0.0f, true}, {0.05f, true}, {0.1f, true}, {0.1001f, false}, {0.5f, false}, {-3.0f, true}, {1.0f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        RagdollManager::feetAlpha = c.value;
        RagdollManager::backAlpha = c.value;
        rm->feetAlphaLerp = RagdollManager::backAlphaLerp = 0.9f;   // the smoothed values do not decide
        UpdateOnly();
        EXPECT_EQ(RagdollManager::feetInRightPosition, c.right);
        EXPECT_EQ(RagdollManager::backInRightPosition, c.right);
    }
}

// Local depth must lie strictly between 0.21 and 0.3 and local height below 0.96. A height of -2
// passes, so there is no lower limit down to there, and x differs between the rows without effect.
TEST_F(PoseModelTest, HandsAreRightOnlyInsideTheOpenLimitsOfTheTargetsLocalPosition) {
    Frame();
    rm->ReleaseAll();   // nothing driven: the target stays where the case puts it
    struct Case {
        glm::vec3 local;
        bool right;
    } cases[] = {
        {{0.3f, 0.95f, 0.25f}, true},    {{0.0f, -2.0f, 0.2101f}, true}, {{0.0f, 0.95f, 0.21f}, false},
        {{0.0f, 0.95f, 0.3f}, false},    {{0.0f, 0.96f, 0.25f}, false},  {{0.0f, 0.9599f, 0.2999f}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.local.y << " " << c.local.z);
        target->localPosition = c.local;
        Frame();
        EXPECT_EQ(RagdollManager::handsInRightPosition, c.right);
    }
}

TEST_F(PoseModelTest, TheBackBendsFromTheAuthoredRotationsAndTheChainStaysJoined) {
    spine->localRotation = PG::R(5.0f, PG::Up());
    // The stored copy was cloned before the spine got this turn, so it needs the same one;
    // otherwise the two would disagree about the authored pose.
    base->Find("Bip001 Spine")->localRotation = spine->localRotation;
    Frame();
    const glm::quat spineStart = rm->spineStartRotation;
    ExpectSameRotation(spineStart, PG::R(5.0f, PG::Up()));

    struct Case {
        const char* name;
        bool scenarioA;
        int gender;
        float alfaBelt;
        float back;
        float spineAngle;
        float headAngle;
    } cases[] = {
        {"A, bent", true, 1, 1.0f, 0.0f, -29.0f, -34.8f},
        {"B male, bent", false, 1, 1.0f, 0.0f, -29.0f, -70.8f},
        {"B female, bent", false, 2, 1.0f, 0.0f, -29.0f, -52.8f},
        {"B unanswered counts as female", false, -1, 1.0f, 0.0f, -29.0f, -52.8f},
        {"A, upright", true, 1, 1.0f, 1.0f, 8.0f, 9.6f},
        {"B male, upright", false, 1, 1.0f, 1.0f, 8.0f, 9.6f},
        // Belt view in scenario B: the trunk only bends to s = 0.4.
        {"B, belt view, bent", false, 2, 0.0f, 0.0f, -14.2f, 1.2f * (-44.0f + 52.0f * 0.4f)},
        {"A, belt view, bent", true, 2, 0.0f, 0.0f, -29.0f, -34.8f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameManager::firstGameVersion = c.scenarioA;
        ProfileManager::gender = c.gender;
        CameraManager::alfaBelt = c.alfaBelt;
        RagdollManager::backAlpha = RagdollManager::backAlphaLerp = c.back;
        UpdateOnly();
        // The bend is applied on top of the start rotation, about the parent's left axis. The
        // spine's angle is -29 + 37 * s, with s the back value; s = 0.4 gives -29 + 14.8 = -14.2.
        // The head turns 1.2 times an angle of its own, which in scenario B starts at -59 for the
        // male and -44 for the female: 1.2 * -59 = -70.8.
        ExpectSameRotation(spine->localRotation, PG::R(c.spineAngle, PG::Left()) * spineStart);
        ExpectSameRotation(spine1->localRotation, PG::R(1.5f * c.spineAngle, PG::Left()));
        ExpectSameRotation(head->localRotation, PG::R(c.headAngle, PG::Left()));
        // The bones are siblings, so turning one does not carry the next. Each has to be put onto
        // the anchor under the bone below it, or the trunk would come apart.
        ExpectNear(spine1->GetPosition(), spine->Find("A_Child_Pos_Spine")->GetPosition());
        ExpectNear(head->GetPosition(), spine1->Find("A_Child_Pos_Spine1")->GetPosition());
        // The verdict follows the parameter and not the visible bend: scenario B's belt view
        // counts as right although the spine stops at -14.2 degrees.
        EXPECT_EQ(RagdollManager::backInRightPosition, c.back == 0.0f);
    }
    // A negative angle about the left axis tips the trunk forward (+z).
    GameManager::firstGameVersion = true;
    RagdollManager::backAlpha = RagdollManager::backAlphaLerp = 0.0f;
    UpdateOnly();
    EXPECT_GT(head->GetPosition().z, spine->GetPosition().z);
}

TEST_F(PoseModelTest, HelperStepRisesToTheLastIndexAndResets) {
    // No frame runs here, so the static index may start from what an earlier test left; five steps
    // reach the cap of 3 from any valid index.
    for (int i = 0; i < 5; ++i) RagdollManager::AddHelper();
    EXPECT_EQ(RagdollManager::GetHelper(), 3);
    RagdollManager::ResetHelper();
    EXPECT_EQ(RagdollManager::handsHelperIndex, 0);
}

TEST_F(PoseModelTest, RightHandsValueFollowsScenarioAndAvatar) {
    struct Case {
        bool scenarioA;
        int gender;
        glm::vec2 expected;
    } cases[] = {
        {true, 1, {0.86f, 0.408f}},  {true, 2, {0.86f, 0.408f}},   {false, 1, {0.792f, 0.618f}},
        {false, 2, {0.853f, 0.479f}}, {false, -1, {0.853f, 0.479f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.scenarioA << " " << c.gender);
        GameManager::firstGameVersion = c.scenarioA;
        ProfileManager::gender = c.gender;
        const glm::vec3 v = rm->HandsRightValue();
        EXPECT_FLOAT_EQ(v.x, c.expected.x);
        EXPECT_FLOAT_EQ(v.y, c.expected.y);
    }
}

TEST_F(PoseModelTest, TheCrashReleasesExactlyThePartsThatAreNotInTheBracePosition) {
    struct Case {
        const char* name;
        bool hands, feet, back;
        bool handsHeld, feetHeld, backHeld;
    } cases[] = {
        {"hands right, back wrong: arms fall with the trunk", true, true, false, false, true, false},
        {"only the feet wrong", true, false, true, true, false, true},
        {"everything right", true, true, true, true, true, true},
        {"hands wrong", false, true, true, false, true, true},
    };
    Frame();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rm->SetStartPosition(false);
        // The hands argument is joined with the back, so correctly placed hands still fall when
        // the trunk is released. Held arms are kinematic in all six bodies here, unlike the posed
        // state, where the upper arms hang free.
        rm->ReleaseLock(c.hands && c.back, c.feet, c.back);   // the crash's arguments
        EXPECT_TRUE(rm->lockReleased);
        for (Node* n : {lHand, rHand, lFore, rFore, lUpper, rUpper}) EXPECT_EQ(Kinematic(n), c.handsHeld) << n->name;
        for (Node* n : {lFoot, rFoot}) EXPECT_EQ(Kinematic(n), c.feetHeld) << n->name;
        for (Node* n : {spine, spine1, head}) EXPECT_EQ(Kinematic(n), c.backHeld) << n->name;
        EXPECT_TRUE(Kinematic(pelvis)) << "the crash sequence moves the pelvis itself";
        EXPECT_EQ(Trigger(lHand), c.handsHeld);
        EXPECT_EQ(Trigger(rFoot), c.feetHeld);
    }
}

// Posing makes hands, feet and trunk kinematic but does not touch the forearms, whose left and
// right scene settings differ. ReleaseAll does reach them: the right forearm turns dynamic as
// well.
TEST_F(PoseModelTest, PosedHoldsLetTheUpperArmsHangAndLeaveTheForearmsAsAuthored) {
    Frame();
    for (Node* n : {lHand, rHand, lFoot, rFoot, pelvis, spine, spine1, head}) EXPECT_TRUE(Kinematic(n)) << n->name;
    EXPECT_FALSE(Kinematic(lUpper));
    EXPECT_FALSE(Kinematic(rUpper));
    EXPECT_FALSE(Kinematic(lFore));
    EXPECT_TRUE(Kinematic(rFore));
    EXPECT_TRUE(Trigger(lHand));
    EXPECT_TRUE(Trigger(lFoot));

    rm->ReleaseAll();
    for (Node* n : {lHand, lFore, rFore, lUpper, lFoot, pelvis, head}) EXPECT_FALSE(Kinematic(n)) << n->name;
    EXPECT_FALSE(Trigger(rHand));
}

TEST_F(PoseModelTest, DampingSkipsTheForearmsLinearDrag) {
    Frame();
    // A value unlike both 0 and 7 shows that SetDrag leaves the forearm's linear drag alone
    // instead of writing some default.
    lFore->GetComponent<engine::Rigidbody>()->drag = 3.0f;
    rm->SetDrag(7.0f, 0.05f);
    for (engine::Rigidbody* body : rm->allRigidbody) {
        EXPECT_FLOAT_EQ(body->angularDrag, 0.05f) << body->node->name;
        if (body->node == lFore) EXPECT_EQ(body->drag, 3.0f);
        else if (body->node == rFore) EXPECT_EQ(body->drag, 0.0f) << "never damped, not even while posed";
        else EXPECT_EQ(body->drag, 7.0f) << body->node->name;
    }
}

TEST_F(PoseModelTest, AResetBringsBackThePostureOfTheCrashNotTheAuthoredOne) {
    const glm::quat authoredSpine = spine->localRotation;
    Frame();
    RagdollManager::backAlpha = 0.0f;
    RagdollManager::feetAlpha = 0.0f;
    for (int i = 0; i < 60; ++i) Frame();
    const glm::quat crashSpine = spine->localRotation;
    const glm::vec3 crashHead = head->localPosition;
    const glm::vec3 crashFoot = lFoot->localPosition;
    const glm::vec3 crashHand = lHand->localPosition;
    const glm::vec3 crashTarget = target->localPosition;

    rm->ReleaseLock(false, false, false);
    // The physics throws the released parts about.
    for (Node* n : {spine, head, lFoot, lHand, target}) n->localPosition += glm::vec3(0.3f, -0.2f, 0.5f);
    spine->localRotation = PG::R(70.0f, PG::Right());
    Frame();   // released: nothing is driven
    EXPECT_NE(head->localPosition, crashHead);

    rm->SetStartPosition(false);
    EXPECT_FALSE(rm->lockReleased);
    ExpectSameRotation(spine->localRotation, crashSpine);
    ExpectNear(head->localPosition, crashHead);
    ExpectNear(lFoot->localPosition, crashFoot);
    ExpectNear(lHand->localPosition, crashHand);
    ExpectNear(target->localPosition, crashTarget);
    ExpectNear(rm->leftFootStartPosition, crashFoot);
    for (Node* n : {lHand, lFoot, spine, head}) EXPECT_TRUE(Kinematic(n)) << n->name;
    // The bend is still measured from the authored start, so it does not add up.
    ExpectSameRotation(rm->spineStartRotation, authoredSpine);
    // Were the start rotation retaken from the crash posture, this frame would apply the bend
    // twice, -29 - 29 = -58 degrees.
    Frame();
    ExpectSameRotation(spine->localRotation, crashSpine, 1e-4f);
}

TEST_F(PoseModelTest, APassengerWithoutItsPartsSaysSoOnceAndStillJudgesFeetAndBack) {
    engine::Scene& scene = engine::SceneManager::Active();
    Node* bare = scene.CreateRoot("Ragdoll Bare");
    std::vector<std::string> lines;
    auto old = engine::Log::SetSink([&](engine::Log::Level, std::string_view m) { lines.emplace_back(m); });
    auto* lonely = bare->AddComponent<RagdollManager>();
    // The full passenger is switched off before its first frame, so the log line and the verdicts
    // come from the bare one alone.
    rm->enabled = false;
    RagdollManager::feetAlpha = 0.0f;
    for (int i = 0; i < 3; ++i) Frame();
    // Restored before the ASSERT, which returns from the test on failure and would leave the sink
    // writing to a destroyed vector.
    engine::Log::SetSink(old);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("\"Bip001 L Hand\""), std::string::npos);
    EXPECT_NE(lines[0].find("basePosition"), std::string::npos);
    EXPECT_FALSE(lonely->lockReleased);
    EXPECT_FALSE(RagdollManager::feetInRightPosition) << "start sets the feet to 0.45";
    // Start has run by now, so this 0 stays and is judged right even with no foot to move. The
    // hands are judged by their target, and without one they stay wrong.
    RagdollManager::feetAlpha = 0.0f;
    Frame();
    EXPECT_TRUE(RagdollManager::feetInRightPosition);
    EXPECT_FALSE(RagdollManager::handsInRightPosition);
}
