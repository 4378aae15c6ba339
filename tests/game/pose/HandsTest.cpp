// Hand placement on the small passenger: the reach limit (arm length,
// "Limits" colliders, the angular window), the helper drift, the late step
// that writes the parameter back, hand positions in the main and belt
// views, attraction weights and the hand orientation tables.
#include "PoseFixture.h"

#include <string>
#include <vector>

#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"

using namespace posetest;
using PG = PoseGeometry;

namespace {

// Checks the path from the two-number hands parameter to a world point, through the reach limits
// to the hands, and back. The tests plant state on RagdollManager, run the limiter, a whole frame,
// the update alone or the late step alone, and compare the result with geometry worked out here.
// The late step can rewrite handsAlpha from the target, so a test of what the update does to it
// must skip that step. Start has already run before each test body and cannot overwrite what is
// planted.
class HandsTest : public PoseFixture {
protected:
    void SetUp() override {
        PoseFixture::SetUp();
        Frame();
        // Start measures armLength as 0.44 in the frame above, so the override has to follow it.
        rm->armLength = 0.45f;
        RagdollManager::backAlphaLerp = 0.0f;
    }
    // The window's edges for a smoothed back value a.
    static glm::vec3 UpperEdge(float a) { return PG::R(-29.0f + 37.0f * a - 25.0f - 25.0f * a, PG::Left()) * PG::Up(); }
    // A negative angle about the left axis swings up towards the front and down towards the back.
    // At a = 0 the upper edge is turned by -29 - 25 = -54 degrees and this one by -29 - 10 = -39;
    // at a = 1 they are 8 - 50 = -42 and 8 - 10 = -2.
    static glm::vec3 LowerEdge(float a) { return PG::R(-29.0f + 37.0f * a - 10.0f, PG::Left()) * PG::Down(); }
    // Inverse of the parameter's mapping: height 1.22 is x = 0 and 0.39 is x = 1, depth -5.4 is y
    // = 0 and -6.1 is y = 1.
    static glm::vec2 ParameterOf(const glm::vec3& p) {
        return {1.0f - (p.y - 0.39f) / (1.22f - 0.39f), 1.0f - (p.z + 6.1f) / (-5.4f + 6.1f)};
    }
};

} // namespace

// Length and direction are corrected separately: a turn onto an edge keeps the distance, so 0.4 at
// 45 degrees behind straight down comes out 0.4 long at 39 degrees. A zero offset has no direction
// to scale, so the 0.13 minimum does not act on it.
TEST_F(HandsTest, ReachIsClampedBetweenAMinimumAndTheArmAndKeptInsideTheWindow) {
    const glm::vec3 S = Shoulder();
    const glm::vec3 across{0.1f, 0.0f, 0.0f};   // the shoulder point moves level with P across
    const glm::vec3 c = S + across;
    const glm::vec3 downBack = glm::normalize(glm::vec3(0.0f, -1.0f, -1.0f));
    struct Case {
        const char* name;
        glm::vec3 offset;   // P - c
        glm::vec3 expected;
    } cases[] = {
        {"1 ahead is pulled in to the arm's length", {0.0f, 0.0f, 1.0f}, c + glm::vec3(0.0f, 0.0f, 0.45f)},
        {"0.05 ahead is pushed out to 0.13", {0.0f, 0.0f, 0.05f}, c + glm::vec3(0.0f, 0.0f, 0.13f)},
        {"inside the window and the reach stays", {0.0f, -0.2f, 0.2f}, c + glm::vec3(0.0f, -0.2f, 0.2f)},
        {"straight above turns onto the upper edge", {0.0f, 0.3f, 0.0f}, c + UpperEdge(0.0f) * 0.3f},
        {"down and back turns onto the lower edge", downBack * 0.4f, c + LowerEdge(0.0f) * 0.4f},
        {"level with the shoulder comes back as the shoulder point", {0.0f, 0.0f, 0.0f}, c},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ExpectNear(rm->CalculateHandPointLimited(c + k.offset), k.expected);
        ExpectNear(rm->centerPoint, c);
    }
}

// The smoothed back is clamped for the window, so -1 repeats the row for 0 and 3 the row for 1.
TEST_F(HandsTest, WindowTiltsWithTheSmoothedBack) {
    const glm::vec3 S = Shoulder();
    struct Case {
        float backLerp;
        float upperForward;   // degrees the upper edge leans forward from up
        float lowerBack;      // degrees the lower edge leans backward from down
    } cases[] = {{0.0f, 54.0f, 39.0f}, {1.0f, 42.0f, 2.0f}, {-1.0f, 54.0f, 39.0f}, {3.0f, 42.0f, 2.0f}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.backLerp);
        RagdollManager::backAlphaLerp = k.backLerp;
        const float up = glm::radians(k.upperForward), low = glm::radians(k.lowerBack);
        ExpectNear(rm->CalculateHandPointLimited(S + glm::vec3(0.0f, 0.3f, 0.0f)),
                   S + glm::vec3(0.0f, std::cos(up), std::sin(up)) * 0.3f);
        ExpectNear(rm->upAngleLimit, {0.0f, std::cos(up), std::sin(up)});
        ExpectNear(rm->downAngleLimit, {0.0f, -std::cos(low), -std::sin(low)});
    }
}

// The walls stay in the scene, so each Limits wall must stand nearer than the one before to decide
// the result: 0.45 with the curtain alone, then 0.35, then 0.3.
TEST_F(HandsTest, OnlyALimitsColliderInTheWayShortensTheReach) {
    const glm::vec3 S = Shoulder();
    auto wall = [&](const char* name, float distance, int layer, bool trigger) {
        engine::Node* n = engine::SceneManager::Active().CreateRoot(name);
        n->layer = layer;
        // The box is 0.1 thick, so moving its centre out by half of that puts the near face at
        // exactly the given distance.
        n->localPosition = S + glm::vec3(0.0f, 0.0f, distance + 0.05f);
        auto* box = n->AddComponent<engine::BoxCollider>();
        box->size = {1.0f, 1.0f, 0.1f};
        box->isTrigger = trigger;
    };
    wall("Curtain", 0.2f, engine::Layers::NameToLayer("Default"), false);
    ExpectNear(rm->CalculateHandPointLimited(S + glm::vec3(0.0f, 0.0f, 1.0f)), S + glm::vec3(0.0f, 0.0f, 0.45f));
    // The seat in front is a trigger (its contacts mark injuries) and still bounds the reach.
    wall("Seat in front", 0.35f, engine::Layers::NameToLayer("Limits"), true);
    ExpectNear(rm->CalculateHandPointLimited(S + glm::vec3(0.0f, 0.0f, 1.0f)), S + glm::vec3(0.0f, 0.0f, 0.35f), 1e-3f);
    wall("Cushion in front", 0.3f, engine::Layers::NameToLayer("Limits"), false);
    ExpectNear(rm->CalculateHandPointLimited(S + glm::vec3(0.0f, 0.0f, 1.0f)), S + glm::vec3(0.0f, 0.0f, 0.3f), 1e-3f);
    EXPECT_NEAR(rm->hit.distance, 0.3f, 1e-3f);
    // A target short of the wall is not affected by it.
    ExpectNear(rm->CalculateHandPointLimited(S + glm::vec3(0.0f, 0.0f, 0.2f)), S + glm::vec3(0.0f, 0.0f, 0.2f));
}

// Each update closes a share 2 * dt * handsHelperValues[step] of the gap to the right value. An
// offset of 0.1 on both components is 0.141 away in a straight line and drifts; 0.13 is 0.184 away
// and does not. Step 0 leaves the parameter exactly as it was, even at 0.01.
TEST_F(HandsTest, HelperDriftActsOnlyNearTheRightValueAndGrowsWithTheStep) {
    const glm::vec2 r{0.86f, 0.408f};   // scenario A
    struct Case {
        int step;
        float offset;   // on both components
        bool drifts;
    } cases[] = {{3, 0.1f, true}, {3, 0.13f, false}, {0, 0.1f, false}, {0, 0.01f, false}, {1, 0.1f, true}};
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "step " << k.step << " offset " << k.offset);
        RagdollManager::handsHelperIndex = k.step;
        const glm::vec2 before = r + glm::vec2(k.offset);
        RagdollManager::handsAlpha = before;
        UpdateOnly();
        const float kk = k.drifts ? 2.0f * kDt * RagdollManager::handsHelperValues[k.step] : 0.0f;
        EXPECT_NEAR(RagdollManager::handsAlpha.x, before.x + (r.x - before.x) * kk, 1e-6f);
        EXPECT_NEAR(RagdollManager::handsAlpha.y, before.y + (r.y - before.y) * kk, 1e-6f);
        EXPECT_EQ(RagdollManager::handsAlpha != before, k.drifts);
    }
}

TEST_F(HandsTest, ReleasingADragBeyondReachSnapsTheParameterToTheReachablePoint) {
    RagDollGUI::selected = RagDollGUI::SelectedPart::Hands;
    // Up and behind the shoulder: beyond the window's upper edge.
    const glm::vec2 dragged{0.0f, 1.0f};
    RagdollManager::handsAlpha = dragged;
    // The target closes a sixth of the gap per frame, so after 60 frames about (5/6)^60 = 0.00002
    // of it is left, below the 1e-4 tolerance.
    for (int i = 0; i < 60; ++i) Frame();
    EXPECT_EQ(RagdollManager::handsAlpha, dragged) << "the parameter runs ahead while the handle is held";
    ExpectNear(target->GetPosition(), {target->GetPosition().x, 1.22f, -6.1f});

    RagDollGUI::selected = RagDollGUI::SelectedPart::None;
    Frame();
    const glm::vec3 T = RagdollManager::targetPointLeftHand;
    ExpectNear(target->GetPosition(), T);
    const glm::vec2 snapped = ParameterOf(T);
    EXPECT_NEAR(RagdollManager::handsAlpha.x, snapped.x, 1e-4f);
    EXPECT_NEAR(RagdollManager::handsAlpha.y, snapped.y, 1e-4f);
    EXPECT_GT(glm::distance(RagdollManager::handsAlpha, dragged), 0.1f);
    // The dragged point is 0.22 above and 0.1 behind the shoulder, within the arm's length, so the
    // limit changes its direction. The frames have moved the smoothed back off 0, hence the edge
    // for its current value.
    const glm::vec3 c{T.x, Shoulder().y, Shoulder().z};
    ExpectNear(glm::normalize(T - c), glm::normalize(UpperEdge(glm::clamp(RagdollManager::backAlphaLerp, 0.0f, 1.0f))), 1e-3f);
}

TEST_F(HandsTest, LateStepWaitsOnlyWhileTheHandsHandleIsHeldWithoutAPressOrRelease) {
    using P = RagDollGUI::SelectedPart;
    struct Case {
        const char* name;
        P selected;
        bool press, release, snaps;
    } cases[] = {
        {"nothing selected", P::None, false, false, true},
        {"hands held", P::Hands, false, false, false},
        {"hands pressed this frame", P::Hands, true, false, true},
        {"hands released this frame", P::Hands, false, true, true},
        {"another handle held", P::Head, false, false, true},
    };
    std::int64_t inputFrame = 1000;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Opening a second frame with the button down turns the press into a plain hold. The press
        // case lets go for one frame first, because a button already down cannot go down again;
        // the release case lifts it inside the frame under test.
        engine::Input::BeginFrame(inputFrame++);
        engine::Input::SetMouseButton(0, true);
        engine::Input::BeginFrame(inputFrame++);
        if (k.press) {
            engine::Input::SetMouseButton(0, false);
            engine::Input::BeginFrame(inputFrame++);
            engine::Input::SetMouseButton(0, true);
        }
        if (k.release) engine::Input::SetMouseButton(0, false);
        RagDollGUI::selected = k.selected;
        const glm::vec3 reachable = Shoulder() + glm::vec3(0.0f, -0.25f, 0.2f);
        RagdollManager::targetPointLeftHand = reachable;
        RagdollManager::handsAlpha = {0.3f, 0.3f};
        target->SetPosition(Shoulder() + glm::vec3(0.0f, 0.4f, 0.0f));
        // Without an update the planted targetPointLeftHand is not recomputed. Its height 0.75 and
        // depth -5.8 make the parameter (0.566, 0.571), clearly apart from the planted 0.3.
        rm->LateUpdate();
        if (k.snaps) {
            ExpectNear(target->GetPosition(), reachable);
            EXPECT_NEAR(RagdollManager::handsAlpha.x, ParameterOf(reachable).x, 1e-4f);
            EXPECT_NEAR(RagdollManager::handsAlpha.y, ParameterOf(reachable).y, 1e-4f);
        } else {
            EXPECT_EQ(RagdollManager::handsAlpha, glm::vec2(0.3f, 0.3f));
        }
    }
}

TEST_F(HandsTest, InTheBeltViewTheLeftHandHoldsTheBeltEndWhileTheRightFollowsTheTarget) {
    for (int i = 0; i < 10; ++i) Frame();
    struct Case {
        float alfaBelt;
    } cases[] = {{0.0f}, {0.5f}, {1.0f}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.alfaBelt);
        CameraManager::alfaBelt = k.alfaBelt;
        UpdateOnly();
        const glm::vec3 T = RagdollManager::targetPointLeftHand;
        ExpectNear(rHand->GetPosition(), T + glm::vec3(0.7f, 0.0f, 0.0f));
        // alfaBelt blends the left hand from the belt end at 0 to the target at 1, with 0.5
        // halfway. The right hand's 0.7 is the distance between the shoulders, from -0.2 to 0.5.
        ExpectNear(lHand->GetPosition(), beltFree->GetPosition() + (T - beltFree->GetPosition()) * k.alfaBelt);
        if (k.alfaBelt == 0.0f) ExpectSameRotation(lHand->GetRotation(), beltFree->GetRotation());
    }
}

TEST_F(HandsTest, AttractivePointsPullTheHandsTogetherAndTurnThemByDistanceAndBack) {
    for (int i = 0; i < 30; ++i) Frame();
    const glm::quat r1 = attract1->GetRotation();
    const glm::quat r2 = attract2->GetRotation();
    struct Case {
        const char* name;
        int point;       // 1 or 2
        float offsetY;   // of the point from the target, m
        float back;
        float w;         // expected weight
    } cases[] = {
        {"first point, on it, bent", 1, 0.0f, 0.0f, 1.0f},
        {"first point, on it, upright: at most half", 1, 0.0f, 1.0f, 0.5f},
        {"first point, halfway out", 1, 0.15f, 0.0f, 0.5f},
        {"first point, out of range", 1, 0.31f, 0.0f, 0.0f},
        {"second point, on it, bent", 2, 0.0f, 0.0f, 1.0f},
        {"second point, halfway out", 2, 0.075f, 0.0f, 0.5f},
        {"second point, on it, half bent", 2, 0.0f, 0.5f, 0.75f},
    };
    const glm::vec3 far1 = attract1->GetPosition(), far2 = attract2->GetPosition();
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        attract1->SetPosition(far1);
        attract2->SetPosition(far2);
        const glm::vec3 t = RagdollManager::targetPointLeftHand;
        // World x does not count: the point sits across from the target.
        (k.point == 1 ? attract1 : attract2)->SetPosition({t.x + 3.0f, t.y + k.offsetY, t.z});
        RagdollManager::backAlpha = k.back;
        UpdateOnly();
        // The left hand shifts by s towards +x and the right by s towards -x, so their spacing
        // shrinks to 0.7 - 2 * s.
        const float s = k.w * (k.point == 1 ? rm->displaceHandUp : rm->displaceHandDown);
        const glm::vec3 T = RagdollManager::targetPointLeftHand;
        EXPECT_NEAR(rHand->GetPosition().x, T.x + 0.7f - s, 1e-4f);
        EXPECT_NEAR(lHand->GetPosition().x, T.x + s, 1e-4f);
        if (k.w == 1.0f) {
            ExpectSameRotation(lHand->GetRotation(), k.point == 1 ? r1 : r2);
            ExpectSameRotation(rHand->GetRotation(), k.point == 1 ? r1 : PG::R(180.0f, PG::Up()) * r2);
        } else {
            EXPECT_LT(std::fabs(glm::dot(lHand->GetRotation(), k.point == 1 ? r1 : r2)), 0.99999f);
        }
    }
}

// theta is measured from straight down towards the front, in height and depth alone: the sideways
// 0.3 of the level row does not change its 90 degrees. A hand behind has its depth counted as 0,
// which gives 0 degrees.
TEST_F(HandsTest, HandOrientationFollowsTheForearmTiltByRig) {
    using S = RagdollManager::SkeletonType;
    struct Case {
        const char* name;
        S skeleton;
        glm::vec3 handFromForearm;
        float theta;
    } cases[] = {
        {"BP, hanging", S::BP, {0.0f, -0.25f, 0.0f}, 0.0f},
        {"BP, level in front", S::BP, {0.3f, 0.0f, 0.25f}, 90.0f},
        {"BP, halfway", S::BP, {0.0f, -0.2f, 0.2f}, 45.0f},
        {"BP, behind counts as straight below", S::BP, {0.0f, -0.2f, -0.2f}, 0.0f},
        {"BP, raised in front", S::BP, {0.0f, 0.2f, 0.2f}, 135.0f},
        {"MX, halfway", S::MX, {0.0f, -0.2f, 0.2f}, 45.0f},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        rm->skeletonType = k.skeleton;
        // Only the left hand is posed, yet both expected rotations use the same tilt, so the left
        // arm decides for the right hand too. The update moves the hand, so it is placed anew for
        // each row.
        lHand->SetPosition(lFore->GetPosition() + k.handFromForearm);
        UpdateOnly();
        const glm::quat tilt = PG::R(k.theta, PG::Left());
        glm::quat left, right;
        if (k.skeleton == S::BP) {
            left = tilt * PG::R(84.0f, PG::Forward()) * PG::R(206.0f, PG::Right());
            right = tilt * PG::R(84.0f, PG::Forward()) * PG::R(-32.6f, PG::Right());
        } else {
            left = tilt * PG::R(-181.1f, PG::Forward()) * PG::R(-124.5f, PG::Up());
            right = tilt * PG::R(206.7f, PG::Forward()) * PG::R(129.7f, PG::Up());
        }
        ExpectSameRotation(lHand->GetRotation(), left);
        ExpectSameRotation(rHand->GetRotation(), right);
    }

    // A rig the tables do not know keeps the hands as they are.
    rm->skeletonType = static_cast<S>(5);
    const glm::quat kept = PG::R(12.0f, PG::Up());
    lHand->SetRotation(kept);
    UpdateOnly();
    ExpectSameRotation(lHand->GetRotation(), kept);
}

TEST_F(HandsTest, EqualTableEndsLeaveTheParameterAloneWithOneLogLine) {
    rm->handsXValues = {0.8f, 0.8f};
    RagdollManager::handsAlpha = {0.4f, 0.6f};
    std::vector<std::string> lines;
    auto old = engine::Log::SetSink([&](engine::Log::Level, std::string_view m) { lines.emplace_back(m); });
    for (int i = 0; i < 3; ++i) Frame();
    engine::Log::SetSink(old);
    EXPECT_EQ(RagdollManager::handsAlpha, glm::vec2(0.4f, 0.6f));
    EXPECT_TRUE(std::isfinite(RagdollManager::targetPointLeftHand.y));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("handsXValues"), std::string::npos);
}
