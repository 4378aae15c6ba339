// The crash recorder on a small stage: a root body that drifts forward at
// 1 m/s without gravity, a child body the test moves by hand, and an extra
// node (with a simulated body of its own outside the recorder's subtree)
// listed in otherTransforms. Frames are one physics step each unless a
// case says otherwise.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Loop.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "game/ReplayManager.h"

namespace {

using State = ReplayManager::State;
// One physics step, 0.02 s, so a recording of 1 s holds about 50 samples and the 200 columns of a
// row hold 4 s.
constexpr float kStep = engine::Time::fixedDeltaTime;

// SetUp builds the stage and runs one frame. A test then records with RecordFrames and plays back
// with Frame, reading the result from the static members of ReplayManager and from the poses of
// the nodes. Gravity is zero and the bodies have no drag, so a drifting body covers 0.02 m per
// step and positions can be predicted.
class ReplayTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Physics::gravity = glm::vec3(0.0f);
        engine::Physics::Install();
        engine::SceneManager::SetActive(std::make_unique<engine::Scene>("Replay"));
        auto& scene = engine::SceneManager::Active();

        root = scene.CreateRoot("Passenger");
        rootBody = Body(root, false);
        arm = root->CreateChild("Arm");
        arm->localPosition = {1.0f, 0.0f, 0.0f};
        armBody = Body(arm, true);
        engine::Node* sleeping = root->CreateChild("Inactive");
        Body(sleeping, false);
        sleeping->SetActive(false);   // not an active body: neither recorded nor frozen

        extra = scene.CreateRoot("Luggage");
        extra->localPosition = {0.0f, 2.0f, 0.0f};
        extraBody = Body(extra, false);

        // The component is added once the bodies exist, and otherTransforms is filled before the
        // first frame, so that the recorder finds two active bodies and one extra node when it
        // sets up its three rows.
        replay = root->AddComponent<ReplayManager>();
        replay->otherTransforms = {extra};
        Frame();
        // The velocities are given after the first frame, so the bodies are still at their
        // authored places when it ends. The two move along different axes, which keeps a mix-up of
        // their tracks visible.
        rootBody->SetVelocity({0.0f, 0.0f, 1.0f});
        extraBody->SetVelocity({0.0f, -1.0f, 0.0f});
    }
    // The loop and the physics world are shared by the whole test process, so each test takes down
    // what its SetUp installed.
    void TearDown() override {
        engine::Loop::ClearServices();
        engine::Loop::Shutdown();
        engine::Physics::Reset();
    }

    // Gives a node both a collider and a body, because the playback tests check the trigger flag
    // as well as the kinematic one. The arm is kinematic so that only the test turns it.
    static engine::Rigidbody* Body(engine::Node* n, bool kinematic) {
        n->AddComponent<engine::BoxCollider>()->size = glm::vec3(0.2f);
        auto* rb = n->AddComponent<engine::Rigidbody>();
        rb->isKinematic = kinematic;
        rb->drag = 0.0f;
        rb->angularDrag = 0.0f;
        return rb;
    }
    // With the default length a frame makes one physics step. The playback tests pass 1/60 s,
    // which is shorter than a step, to show that playback follows frame time.
    static void Frame(float dt = kStep) { engine::Loop::Step(dt); }
    // Frames while the test turns the arm by 1 degree a frame.
    void RecordFrames(int n) {
        // The angle lives in the fixture and keeps growing over several calls: 40 frames and then
        // 20 more leave the arm at 60 degrees. The turn comes before Frame, so the step inside
        // that frame already samples it.
        for (int k = 0; k < n; ++k) {
            ++armTurn;
            arm->SetRotation(glm::angleAxis(glm::radians(armTurn), glm::vec3(0, 1, 0)));
            Frame();
        }
    }
    static bool Near(const glm::vec3& a, const glm::vec3& b, float eps = 1e-4f) { return glm::length(a - b) < eps; }

    engine::Node* root = nullptr;
    engine::Node* arm = nullptr;
    engine::Node* extra = nullptr;
    engine::Rigidbody* rootBody = nullptr;
    engine::Rigidbody* armBody = nullptr;
    engine::Rigidbody* extraBody = nullptr;
    ReplayManager* replay = nullptr;
    float armTurn = 0.0f;
};

TEST_F(ReplayTest, StartCollectsActiveBodiesOfTheSubtreeAndAllocatesTheTableOnce) {
    EXPECT_EQ(ReplayManager::instance, replay);
    ASSERT_EQ(ReplayManager::bodies.size(), 2u);
    EXPECT_EQ(ReplayManager::bodies[0], rootBody);   // own node first, then the subtree in order
    EXPECT_EQ(ReplayManager::bodies[1], armBody);
    ASSERT_EQ(ReplayManager::recordedPath.size(), 3u) << "two bodies and one extra node";
    for (const auto& row : ReplayManager::recordedPath) EXPECT_EQ(row.size(), 200u);
    EXPECT_EQ(ReplayManager::playerState, State::Stop);
    EXPECT_FLOAT_EQ(ReplayManager::speed, 0.05f);
    EXPECT_EQ(ReplayManager::index, 0.0f);
    EXPECT_FLOAT_EQ(ReplayManager::camp, 0.02f);

    // A default sample must be a valid pose. The glm constructor takes w first, so (1, 0, 0, 0) is
    // the identity rotation.
    const ReplayManager::Trans blank;
    EXPECT_EQ(blank.time, 0.0f);
    EXPECT_EQ(blank.position, glm::vec3(0.0f));
    EXPECT_EQ(blank.rotation, glm::quat(1, 0, 0, 0));
}

TEST_F(ReplayTest, RecordingTakesOneSampleOfEveryTrackPerPhysicsStep) {
    // Four seconds are far more than the ten frames below, so the timed stop cannot interfere.
    replay->StartRecord(4.0f);
    EXPECT_EQ(ReplayManager::playerState, State::Record);
    std::vector<glm::vec3> rootAt, extraAt;
    std::vector<glm::quat> armAt;
    for (int k = 0; k < 10; ++k) {
        // A sample is taken at the start of the step, so it holds the pose
        // the previous frame ended with.
        rootAt.push_back(root->GetPosition());
        extraAt.push_back(extra->GetPosition());
        RecordFrames(1);
        // Read after the frame, unlike the two positions: RecordFrames turns the arm before
        // stepping, so column c holds the rotation that frame c ends with.
        armAt.push_back(arm->GetRotation());
    }
    ASSERT_EQ(replay->counter, 10);
    EXPECT_FLOAT_EQ(ReplayManager::timer, 0.02f);
    const auto& path = ReplayManager::recordedPath;
    for (int c = 0; c < 10; ++c) {
        EXPECT_TRUE(Near(path[0][c].position, rootAt[c])) << "column " << c;
        EXPECT_TRUE(Near(path[2][c].position, extraAt[c])) << "column " << c;
        // The arm was turned by the test before the frame's step sampled it.
        EXPECT_NEAR(std::abs(glm::dot(path[1][c].rotation, armAt[c])), 1.0f, 1e-5f) << "column " << c;
        if (c > 0) {
            EXPECT_NEAR(path[0][c].time - path[0][c - 1].time, kStep, 1e-5f);
        }
        EXPECT_EQ(path[0][c].time, path[2][c].time) << "every track is sampled in the same step";
    }
    // Nine steps of 0.02 m make 0.18 m, a little above the 0.15 m asked for.
    EXPECT_GT(path[0][9].position.z, path[0][0].position.z + 0.15f) << "the drifting body moved forward";
}

// Five seconds would need 250 columns, so the last case runs past the end of the table, and the
// counter has to stay at 200.
TEST_F(ReplayTest, TimedStopEndsTheRecordingAndLongRecordingsKeepTheFirst200Samples) {
    struct Case {
        float seconds;
        int expectedCounter;
    } cases[] = {{1.0f, 50}, {4.0f, 200}, {5.0f, 200}};
    for (const Case& c : cases) {
        replay->StartRecord(c.seconds);
        // Three spare frames let the timed stop fire: 1 s gives 50 + 3 = 53 frames. Rounding
        // matters because the float quotient may fall just below a whole number.
        RecordFrames(static_cast<int>(std::lround(c.seconds / kStep)) + 3);
        EXPECT_EQ(ReplayManager::playerState, State::Stop) << c.seconds << " s";
        // The stop and the last sample may fall in the same step, so one sample more or less is
        // accepted.
        EXPECT_NEAR(replay->counter, c.expectedCounter, 1) << c.seconds << " s";
        EXPECT_LE(replay->counter, 200);
    }
    // The 5 s recording kept its first 200 samples, each one step after the last.
    const auto& row = ReplayManager::recordedPath[0];
    // Had later samples overwritten earlier columns, the time would jump somewhere in the row and
    // the even spacing would break.
    for (int c = 1; c < 200; ++c) ASSERT_NEAR(row[c].time - row[c - 1].time, kStep, 1e-4f) << c;
}

// The first timer is due at frame 50. The restart comes at frame 40, so after 20 more frames that
// moment has passed, while the second timer is due only at frame 90. The final count is about 50
// and not 90, because a restart also begins again at the first column.
TEST_F(ReplayTest, ARestartedRecordingIsNotCutShortByTheEarlierTimer) {
    replay->StartRecord(1.0f);
    RecordFrames(40);
    replay->StartRecord(1.0f);
    RecordFrames(20);   // the first timer would have fired here
    EXPECT_EQ(ReplayManager::playerState, State::Record);
    RecordFrames(35);
    EXPECT_EQ(ReplayManager::playerState, State::Stop);
    EXPECT_NEAR(replay->counter, 50, 1);
}

TEST_F(ReplayTest, FourSecondRecordingPlaysBackToIndex198AndLeavesTheBodiesFrozen) {
    replay->StartRecord(4.0f);
    RecordFrames(205);
    ASSERT_EQ(replay->counter, 200);
    // Column 198 is the last that still has a successor, 199, to blend with, which is why playback
    // of 200 samples ends there.
    const glm::vec3 rootFinal = ReplayManager::recordedPath[0][198].position;

    ReplayManager::speed = 1.0f;   // one sample a frame at 0.02 s frames
    ReplayManager::Play();
    EXPECT_EQ(ReplayManager::playerState, State::Play);
    for (engine::Rigidbody* rb : ReplayManager::bodies) EXPECT_TRUE(rb->isKinematic);
    EXPECT_TRUE(root->GetComponent<engine::BoxCollider>()->isTrigger);

    // The first frame after Play shows index 0 and only then moves on, so the extra node jumps
    // back to its first sample.
    Frame();
    EXPECT_TRUE(Near(extra->GetPosition(), ReplayManager::recordedPath[2][0].position, 1e-3f))
        << "the extra node is replayed from its first sample";
    int frames = 1;
    // The limit of 400 keeps a playback that never stops from hanging the test.
    while (ReplayManager::playerState == State::Play && frames < 400) {
        Frame();
        ++frames;
    }
    EXPECT_EQ(ReplayManager::playerState, State::Stop);
    EXPECT_EQ(ReplayManager::index, 198.0f);
    // Showing the indices 0 to 198 at one per frame takes 199 frames. The margin covers rounding
    // in the index.
    EXPECT_NEAR(frames, 199, 2);
    EXPECT_TRUE(Near(root->GetPosition(), rootFinal, 1e-3f)) << "the last shown pose is the sample at 198";

    // Frozen after the end: no drift, still kinematic triggers.
    Frame();
    Frame();
    EXPECT_TRUE(Near(root->GetPosition(), rootFinal, 1e-3f));
    for (engine::Rigidbody* rb : ReplayManager::bodies) EXPECT_TRUE(rb->isKinematic);
    EXPECT_TRUE(arm->GetComponent<engine::BoxCollider>()->isTrigger);

    // The extra node was replayed but keeps its own physics settings.
    EXPECT_FALSE(extraBody->isKinematic);
    EXPECT_FALSE(extra->GetComponent<engine::BoxCollider>()->isTrigger);

    ReplayManager::SetKinematic(false);
    EXPECT_FALSE(rootBody->isKinematic);
    // The arm was kinematic before the recording, yet it is freed too: the call sets one value for
    // every recorded body and does not restore earlier settings.
    EXPECT_FALSE(armBody->isKinematic) << "SetKinematic(false) frees every recorded body";
    EXPECT_FALSE(root->GetComponent<engine::BoxCollider>()->isTrigger);
}

TEST_F(ReplayTest, SlowMotionAdvancesTwoAndAHalfSamplesPerRealSecond) {
    replay->StartRecord(4.0f);
    RecordFrames(205);
    ReplayManager::Play();
    const float dt = 1.0f / 60.0f;
    for (int k = 0; k < 60; ++k) Frame(dt);
    // At the default speed of 0.05, one second advances 1 / 0.02 * 0.05 = 2.5 samples.
    EXPECT_NEAR(ReplayManager::index, 2.5f, 0.01f);
    // The pose shown lies between the samples around the index.
    const int i0 = static_cast<int>(ReplayManager::index);
    const auto& row = ReplayManager::recordedPath[0];
    // The pose was drawn before the index made its last advance, so it may lie slightly behind the
    // index. The lower bound is therefore one sample earlier, here columns 1 and 3 around 2.5.
    EXPECT_GE(root->GetPosition().z, row[i0 - 1].position.z - 1e-4f);
    EXPECT_LE(root->GetPosition().z, row[i0 + 1].position.z + 1e-4f);
}

TEST_F(ReplayTest, PauseHoldsThePoseAndPlayResumesFromThePausedFractionButRestartsAfterStop) {
    replay->StartRecord(4.0f);
    RecordFrames(205);
    ReplayManager::Play();
    // Half a second at speed 0.05 brings the index to about 1.25.
    for (int k = 0; k < 30; ++k) Frame(1.0f / 60.0f);
    ReplayManager::Pause();
    const float paused = ReplayManager::index;
    ASSERT_GT(paused, 1.0f);
    // At a whole index, a resume that dropped the fraction would go unnoticed.
    ASSERT_GT(paused - std::floor(paused), 0.0f) << "a fractional position";
    const glm::vec3 pose = root->GetPosition();
    for (int k = 0; k < 10; ++k) Frame();
    EXPECT_EQ(ReplayManager::index, paused);
    EXPECT_TRUE(Near(root->GetPosition(), pose)) << "the nodes keep their last pose";

    ReplayManager::Play();
    EXPECT_EQ(ReplayManager::index, paused) << "from Pause, Play resumes";
    Frame(1.0f / 60.0f);
    EXPECT_GT(ReplayManager::index, paused);

    ReplayManager::Stop();
    ReplayManager::Play();
    EXPECT_EQ(ReplayManager::index, 0.0f) << "after Stop, Play starts from the first sample";
}

TEST_F(ReplayTest, SpeedChangeTakesEffectFromTheNextFrameWithoutAJump) {
    replay->StartRecord(4.0f);
    RecordFrames(205);
    ReplayManager::Play();
    const float dt = 1.0f / 60.0f;
    for (int k = 0; k < 120; ++k) Frame(dt);
    const float before = ReplayManager::index;
    const auto& row = ReplayManager::recordedPath[0];
    const int i0 = static_cast<int>(before);
    // Computed before the speed changes, from the pair of samples around the current index, this
    // is the pose the next frame has to show.
    const glm::vec3 expected = ReplayManager::Interpolate(row[i0], row[i0 + 1], before - i0).position;

    ReplayManager::speed = 1.0f;
    Frame(dt);
    EXPECT_TRUE(Near(root->GetPosition(), expected)) << "the first frame shows the pose where playback was";
    const float interval = row[i0 + 1].time - row[i0].time;
    // At speed 1 a frame of 1/60 s advances 0.0167 / 0.02, or about 0.83 samples.
    EXPECT_NEAR(ReplayManager::index - before, dt / interval, 1e-3f) << "then real-time rate";
}

TEST_F(ReplayTest, InterpolationIsLinearInPositionAndBlendsRotationsAlongTheShorterArc) {
    const glm::quat a = glm::angleAxis(glm::radians(10.0f), glm::vec3(0, 0, 1));
    const glm::quat b = glm::angleAxis(glm::radians(50.0f), glm::vec3(0, 0, 1));
    const ReplayManager::Trans A(1.0f, {0, 0, 0}, a);
    // A quaternion and its negative describe the same rotation. Blending towards -b without
    // flipping its sign would take the long way round, and the halfway pose would not be at 30
    // degrees.
    const ReplayManager::Trans B(1.02f, {2, 4, -2}, -b);   // the same rotation as b, on the far side
    struct Case {
        float f;
        glm::vec3 position;
        float degrees;
    } cases[] = {
        {0.0f, {0, 0, 0}, 10.0f}, {0.5f, {1, 2, -1}, 30.0f}, {1.0f, {2, 4, -2}, 50.0f},
        {-1.0f, {0, 0, 0}, 10.0f}, {2.0f, {2, 4, -2}, 50.0f},   // clamped to [0, 1]
    };
    for (const Case& c : cases) {
        const ReplayManager::Trans t = ReplayManager::Interpolate(A, B, c.f);
        EXPECT_TRUE(Near(t.position, c.position)) << "f " << c.f;
        EXPECT_NEAR(glm::length(t.rotation), 1.0f, 1e-5f);
        // The absolute value accepts either sign of the blended quaternion, since both stand for
        // the same rotation.
        EXPECT_NEAR(std::abs(glm::dot(t.rotation, glm::angleAxis(glm::radians(c.degrees), glm::vec3(0, 0, 1)))), 1.0f,
                    2e-4f)
            << "f " << c.f;
    }
}

// A single sample has no successor to blend with, so playback has to end in its first frame with
// the pose unchanged.
TEST_F(ReplayTest, PlayWithoutTwoSamplesStopsInsteadOfReadingPastTheRecording) {
    replay->StartRecord(4.0f);
    RecordFrames(1);
    replay->StopRecord();
    ASSERT_EQ(replay->counter, 1);
    const glm::vec3 pose = root->GetPosition();
    ReplayManager::Play();
    Frame();
    EXPECT_EQ(ReplayManager::playerState, State::Stop);
    // A root still free to drift would have moved 0.02 m in that frame, far beyond the tolerance,
    // so this also needs the body to be held.
    EXPECT_TRUE(Near(root->GetPosition(), pose));
}

// Replacing the active scene destroys the old one, so the node and body pointers of the fixture
// must not be used after this line.
TEST_F(ReplayTest, LeavingTheSceneForgetsItsBodies) {
    engine::SceneManager::SetActive(std::make_unique<engine::Scene>("Next"));
    EXPECT_EQ(ReplayManager::instance, nullptr);
    EXPECT_TRUE(ReplayManager::bodies.empty());
    EXPECT_TRUE(ReplayManager::recordedPath.empty());
    EXPECT_EQ(ReplayManager::playerState, State::Stop);
    ReplayManager::SetKinematic(true);   // the old scene's bodies are gone; nothing is touched
}

} // namespace
