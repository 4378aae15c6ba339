// Camera modes on a small scene built in code: a main camera and the seven
// anchors below the manager. Frames are 1/64 s so fader values stay exact.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/core/AnimationCurve.h"
#include "engine/core/Loop.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/render/Camera.h"
#include "game/CameraManager.h"
#include "game/PoseGeometry.h"
#include "tests/support/GameState.h"

using Mode = CameraManager::Mode;

namespace {

// Builds a camera and a rig of anchors, asks CameraManager for modes, steps the loop and compares
// the camera's pose and the belt blend with values worked out by hand. Mode, anchors, fader and
// replay clock are static, so they are read through the class and can outlive a scene. The anchors
// must exist before the manager is added, because it looks them up at once, without waiting for a
// frame. ChangeMode picks the anchors and sets up the fader or the replay clock; the camera's pose
// is checked after the frames that follow.
constexpr float kDt = 1.0f / 64.0f;
constexpr float kPi = 3.14159265f;

// Half a cosine wave: 0 at v = 0, 0.5 at 0.5 and 1 at 1, flat at both ends. Ease(1 - v) equals 1 -
// Ease(v), and the reversal test depends on that symmetry.
float Ease(float v) { return (1.0f - std::cos(kPi * v)) * 0.5f; }

void ExpectNear(const glm::vec3& actual, const glm::vec3& expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// Same rotation (q and -q alike).
void ExpectSameRotation(const glm::quat& actual, const glm::quat& expected) {
    EXPECT_NEAR(std::fabs(glm::dot(actual, expected)), 1.0f, 1e-5f);
}

// The main and belt views differ on all three axes, so a blend that misses one of them shows.
const glm::vec3 kMain{0.0f, 1.0f, 0.0f};
const glm::vec3 kBelt{1.0f, 0.0f, 2.0f};
const glm::vec3 kReplayStart{0.0f, 0.0f, 0.0f};
const glm::vec3 kReplayEnd{0.0f, 0.0f, 4.0f};
const glm::vec3 kDamage{5.0f, 0.0f, 0.0f};
const glm::vec3 kDamageS{-5.0f, 0.0f, 0.0f};

class CameraManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Must come before BuildScene, since adding the manager already writes the static members
        // and a later reset would undo that.
        ResetGameClassState();
        BuildScene();
    }
    void TearDown() override { engine::Loop::Shutdown(); }

    void BuildScene() {
        engine::SceneManager::SetActive(std::make_unique<engine::Scene>("Cameras"));
        engine::Scene& scene = engine::SceneManager::Active();
        camera = scene.CreateRoot("Main Camera");
        camera->tag = "MainCamera";
        // Away from all the anchors, so arriving at kMain in the first frame shows that the
        // manager moved the camera.
        camera->localPosition = {9.0f, 9.0f, 9.0f};
        camera->AddComponent<engine::Camera>();

        engine::Node* rig = scene.CreateRoot("CameraRig");
        // The rig keeps its default place, so the local positions given here are also the world
        // positions the tests expect.
        auto anchor = [&](engine::Node* parent, const char* name, const glm::vec3& position, float yaw) {
            engine::Node* n = parent->CreateChild(name);
            n->localPosition = position;
            n->localRotation = PoseGeometry::R(yaw, PoseGeometry::Up());
            return n;
        };
        anchor(rig, "Camera_Main_View", kMain, 0.0f);
        anchor(rig, "Camera_Belt_View", kBelt, 90.0f);
        // Nested a level deeper: anchors are searched, not only direct children.
        engine::Node* replay = rig->CreateChild("Replay");
        // This anchor is the one that travels: the manager moves it between the start and end
        // anchors, so the position given here does not last.
        anchor(replay, "Camera_Replay_View", {0.0f, 0.0f, 0.0f}, 0.0f);
        anchor(replay, "Camera_Replay_View_Start", kReplayStart, 0.0f);
        anchor(replay, "Camera_Replay_View_End", kReplayEnd, 30.0f);
        anchor(rig, "Camera_Damage_View", kDamage, -45.0f);
        anchor(rig, "Camera_Damage_ViewS", kDamageS, 45.0f);

        auto* manager = rig->AddComponent<CameraManager>();
        // A linear curve makes the travel follow the clock evenly, and a shake of 0 keeps it on
        // the straight line. The shake test swaps in another second curve.
        manager->replayCamCurve = engine::AnimationCurve::Linear(0.0f, 0.0f, 1.0f, 1.0f);
        manager->quakeCamCurve = engine::AnimationCurve::Constant(0.0f, 1.0f, 0.0f);
        this->manager = manager;
    }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine::Loop::Step(kDt);
    }

    engine::Node* camera = nullptr;
    CameraManager* manager = nullptr;
};

} // namespace

TEST_F(CameraManagerTest, FirstLoadRestsOnTheMainViewWithTheBeltBlendAtOne) {
    // No frame has run yet: the mode and both places are set by adding the manager, while the belt
    // blend stays 0 until the first frame writes it.
    EXPECT_EQ(CameraManager::mode, Mode::Main);
    EXPECT_EQ(CameraManager::replayCamTimer, 10.0f);
    EXPECT_EQ(CameraManager::alfaBelt, 0.0f);
    ASSERT_NE(CameraManager::actualPlace, nullptr);
    EXPECT_EQ(CameraManager::actualPlace->name, "Camera_Main_View");
    EXPECT_EQ(CameraManager::oldPlace->name, "Camera_Belt_View");
    EXPECT_EQ(manager->cameraLink, camera);

    Frames(1);
    ExpectNear(camera->GetPosition(), kMain);
    ExpectSameRotation(camera->GetRotation(), CameraManager::cameraMainView->GetRotation());
    EXPECT_EQ(CameraManager::alfaBelt, 1.0f);
}

TEST_F(CameraManagerTest, BeltBlendEasesOverOneSecondAndBackOnRelease) {
    Frames(1);
    CameraManager::ChangeMode(Mode::Belt, false);
    // Each frame reads the fader before advancing it; the first frame of a
    // blend reads exactly 0 and leaves the camera where it was.
    for (int k = 0; k <= 64; ++k) {
        Frames(1);
        // Frame k reads k/64 s, so k = 32 gives 0.5 and k = 64 gives 1. A one-second blend
        // therefore takes 65 frames to arrive.
        const float c = Ease(k * kDt);
        EXPECT_NEAR(CameraManager::alfaBelt, 1.0f - c, 1e-5f) << "frame " << k;
        ExpectNear(camera->GetPosition(), kMain + (kBelt - kMain) * c);
    }
    EXPECT_EQ(CameraManager::alfaBelt, 0.0f);
    ExpectSameRotation(camera->GetRotation(), CameraManager::cameraBeltView->GetRotation());

    CameraManager::ChangeMode(Mode::Main, false);
    for (int k = 0; k <= 64; ++k) {
        Frames(1);
        EXPECT_NEAR(CameraManager::alfaBelt, Ease(k * kDt), 1e-5f) << "frame " << k;
    }
    ExpectNear(camera->GetPosition(), kMain);
    EXPECT_EQ(CameraManager::alfaBelt, 1.0f);
}

TEST_F(CameraManagerTest, ReversingMidBlendContinuesFromWhereTheCameraIs) {
    Frames(1);
    CameraManager::ChangeMode(Mode::Belt, false);
    // The first of these frames reads 0, so after 17 of them the camera shows the pose for 16/64
    // while the fader is one step ahead.
    Frames(17);   // fader now at 17/64
    const float v = CameraManager::cameraFader.GetValue();
    ASSERT_FLOAT_EQ(v, 17.0f * kDt);

    CameraManager::ChangeMode(Mode::Main, false);
    // Seen from the belt view, the way back is already partly done: 17/64 becomes 47/64.
    // Restarting at 0 would throw the camera onto the belt view.
    EXPECT_FLOAT_EQ(CameraManager::cameraFader.GetValue(), 1.0f - v);
    EXPECT_EQ(CameraManager::oldPlace, CameraManager::cameraBeltView);
    Frames(1);
    // Ease(1 - v) from the belt view is Ease(v) from the main view: no jump.
    ExpectNear(camera->GetPosition(), kMain + (kBelt - kMain) * Ease(v));
}

TEST_F(CameraManagerTest, ResultViewsBlendOverOneAndAHalfSecondsAndKeepTheBeltBlend) {
    for (Mode target : {Mode::Damage, Mode::DamageS}) {
        SCOPED_TRACE(static_cast<int>(target));
        // A new scene for each target lets both blends start from the main view with alfaBelt at
        // 1.
        BuildScene();
        Frames(1);
        const glm::vec3 goal = target == Mode::Damage ? kDamage : kDamageS;
        CameraManager::ChangeMode(target, false);
        EXPECT_FLOAT_EQ(CameraManager::cameraFader.GetDuration(), 1.5f);
        Frames(49);   // reads 48/64 s = half of the blend
        ExpectNear(camera->GetPosition(), kMain + (goal - kMain) * 0.5f);
        // That makes 97 frames, the last of which reads 96/64 = 1.5 s, the full blend.
        Frames(48);
        ExpectNear(camera->GetPosition(), goal);
        EXPECT_EQ(CameraManager::alfaBelt, 1.0f) << "the result views leave alfaBelt alone";
    }
}

TEST_F(CameraManagerTest, ReplayJumpsAtOnceAndItsClockIsNotRestartedByARepeat) {
    Frames(1);
    // With true the camera is on the new anchor in the next frame; with false the fader blends it
    // there.
    CameraManager::ChangeMode(Mode::Replay, true);
    EXPECT_EQ(CameraManager::replayCamTimer, 1.0f);
    EXPECT_FALSE(CameraManager::cameraFader.IsFading()) << "a jump leaves the fader alone";
    Frames(1);
    ExpectNear(camera->GetPosition(), kReplayStart);
    EXPECT_EQ(CameraManager::alfaBelt, 0.0f);
    // The clock falls by a quarter of the frame time, so it needs 4 s to go from 1 to 0.
    EXPECT_FLOAT_EQ(CameraManager::replayCamTimer, 1.0f - 0.25f * kDt);

    Frames(31);
    // After 32 replay frames the clock stands at 1 - 32/256 = 0.875, so a restart to 1 would be
    // noticed.
    const float timer = CameraManager::replayCamTimer;
    CameraManager::ChangeMode(Mode::Replay, true);
    EXPECT_EQ(CameraManager::replayCamTimer, timer);

    // The camera rides the travelling anchor: the travel takes 4 s.
    Frames(64 * 4);
    EXPECT_LT(CameraManager::replayCamTimer, 0.0f);
    ExpectNear(camera->GetPosition(), kReplayEnd, 1e-3f);
}

TEST_F(CameraManagerTest, ShakeMovesTheReplayAnchorOnlyInTheLastPartButAlwaysTurnsIt) {
    manager->quakeCamCurve = engine::AnimationCurve::Constant(0.0f, 1.0f, 0.2f);
    const glm::quat end = CameraManager::cameraReplayView_End->GetRotation();
    // The shake turns the end view by 100 degrees per unit of the curve, so 0.2 gives 20.
    // Multiplied on the left, it turns about a world axis and not the view's own.
    const glm::quat shaken = PoseGeometry::R(0.2f * 100.0f, PoseGeometry::Left()) * end;
    struct Case {
        // The share of the travel is 1 - timer. At 0.3 that is 0.7 of 4 units, or 2.8 in z, and a
        // shake of 0.2 adds 0.4 in y and 0.04 in z.
        float timer;
        glm::vec3 position;
    } cases[] = {
        {0.5f, {0.0f, 0.0f, 2.0f}},                   // t 0.5: no shake offset yet
        {0.3f, {0.0f, 0.4f, 2.8f + 0.04f}},           // t 0.7: offset (0, 2q, 0.2q)
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.timer);
        CameraManager::replayCamTimer = c.timer;   // Main mode: the clock stands still
        Frames(1);
        // The anchor is checked and not the camera, which rests on the main view; the anchor is
        // placed from the clock in this mode too.
        ExpectNear(CameraManager::cameraReplayView->GetPosition(), c.position);
        ExpectSameRotation(CameraManager::cameraReplayView->GetRotation(), shaken);
    }
}

TEST_F(CameraManagerTest, RequestsForTheCurrentModeOrAnUnknownOneKeepTheAnchor) {
    Frames(1);
    CameraManager::ChangeMode(Mode::Belt, false);
    Frames(10);
    const float v = CameraManager::cameraFader.GetValue();
    CameraManager::ChangeMode(Mode::Belt, false);   // the handles ask every drag frame
    // If a repeat restarted the blend, the fader would be back at 0, and a handle asking every
    // frame would hold the camera at its starting point.
    EXPECT_EQ(CameraManager::cameraFader.GetValue(), v);
    EXPECT_TRUE(CameraManager::cameraFader.IsFading());

    engine::Node* anchor = CameraManager::actualPlace;
    CameraManager::ChangeMode(static_cast<Mode>(7), true);
    // The number is stored as the mode although no anchor belongs to it. Old and current place
    // become the same anchor, so a blend between them stays put.
    EXPECT_EQ(static_cast<int>(CameraManager::mode), 7);
    EXPECT_EQ(CameraManager::actualPlace, anchor);
    EXPECT_EQ(CameraManager::oldPlace, anchor);
}

TEST_F(CameraManagerTest, ANewSceneStartsInTheMainViewWhateverTheLastOneShowed) {
    Frames(1);
    CameraManager::ChangeMode(Mode::Belt, false);
    Frames(70);
    ASSERT_EQ(CameraManager::alfaBelt, 0.0f);

    // ResetGameClassState is not called again, so the return to the main view has to come from the
    // new manager.
    BuildScene();
    EXPECT_EQ(CameraManager::mode, Mode::Main);
    Frames(1);
    ExpectNear(camera->GetPosition(), kMain);
    EXPECT_EQ(CameraManager::alfaBelt, 1.0f);
}

TEST_F(CameraManagerTest, LeavingTheSceneDropsItsAnchors) {
    Frames(1);
    // Replacing the scene takes the rig's nodes with it, so static pointers to them must be
    // cleared or they would dangle.
    engine::SceneManager::SetActive(std::make_unique<engine::Scene>("Empty"));
    EXPECT_EQ(CameraManager::actualPlace, nullptr);
    EXPECT_EQ(CameraManager::cameraMainView, nullptr);
    CameraManager::ChangeMode(Mode::Belt, false);   // e.g. a late release on the way out
    EXPECT_EQ(CameraManager::actualPlace, nullptr);
    // Belt mode has been requested with no anchor or camera left, and the loop must still step
    // without touching a null node.
    Frames(2);
}
