/*
 * Drives a camera director, its shots and a drift component through real loop steps and checks
 * where the camera ends up. Several cases share a rig of three shots: they run one frame so that
 * the director takes up its default shot, then request changes and step by 0.25 s, a quarter of
 * the one-second blend. A request takes its first blend step before it returns, using the delta of
 * the frame before, so the expected positions begin a quarter of the way along. The other cases
 * cover shots by themselves, finding a camera and loading from scene JSON.
 */
#include <cmath>
#include <string>
#include <vector>

#include "CameraFixture.h"
#include "engine/core/AnimationCurve.h"
#include "engine/core/SceneFile.h"
#include "toolbox/presentation/CameraAnimation.h"
#include "toolbox/presentation/CameraDirector.h"
#include "toolbox/presentation/CameraShot.h"

using namespace ostrane::toolbox::camerasystem;
using Transition = CameraDirector::Transition;
using Behaviour = CameraDirector::ChangeBehaviour;

namespace {
// The pointers refer to components of the active scene, so a rig has to be made again after each
// TearDown and SetUp.
struct Rig {
    engine::Camera* camera;
    CameraDirector* director;
    CameraShot *a, *b, *c;
};
// Puts A at the origin, B at x = 10 and C at y = 10, so the axis the camera moves on tells which
// blend is running: between A and B, y stays 0. B alone gets its own field of view, for the lens
// check. The caller must run a frame afterwards before A counts as the current place.
Rig MakeRig(Behaviour behaviour, Transition transition = Transition::Linear) {
    Rig r;
    r.camera = CameraTest::MainCamera();
    r.a = CameraTest::Root("ShotA")->AddComponent<CameraShot>();
    r.b = CameraTest::Root("ShotB", {10, 0, 0})->AddComponent<CameraShot>();
    r.c = CameraTest::Root("ShotC", {0, 10, 0})->AddComponent<CameraShot>();
    r.b->fieldOfView = 40.0f;
    r.director = CameraTest::Root("Director")->AddComponent<CameraDirector>();
    r.director->defaultPlace = r.a;
    r.director->swapTime = 1.0f;
    r.director->changeBehaviour = behaviour;
    r.director->positionTransition = transition;
    r.director->rotationTransition = transition;
    return r;
}
} // namespace

TEST(CameraDirectorRules, TransitionCurves) {
    // Rises from 0 to 2 over the unit interval, so Custom at alpha 0.5 must give 1.0, where Linear
    // and SmoothStep both give 0.5.
    engine::AnimationCurve curve = engine::AnimationCurve::Linear(0.0f, 0.0f, 1.0f, 2.0f);
    struct Case {
        Transition transition;
        float alpha, expected;
    };
    // SmoothStep is 3a^2 - 2a^3 on an alpha held within 0 and 1: 0.25 gives 0.1875 - 0.03125 =
    // 0.15625, 1.5 gives 1 and -1 gives 0.
    const Case cases[] = {{Transition::Linear, 0.25f, 0.25f},     {Transition::Linear, 1.25f, 1.25f},   // not clamped
                          {Transition::SmoothStep, 0.0f, 0.0f},   {Transition::SmoothStep, 0.25f, 0.15625f},
                          {Transition::SmoothStep, 0.5f, 0.5f},   {Transition::SmoothStep, 1.5f, 1.0f},
                          {Transition::SmoothStep, -1.0f, 0.0f},  {Transition::Custom, 0.5f, 1.0f}};
    for (const Case& c : cases)
        EXPECT_NEAR(CameraDirector::GetTransition(c.transition, c.alpha, curve), c.expected, 1e-5f)
            << static_cast<int>(c.transition) << " at " << c.alpha;
}

TEST_F(CameraTest, AnimatedChangeEasesPositionAndLensThenShowsTheShot) {
    struct Case {
        Transition transition;
        std::vector<float> xs;   // camera x at once and after each frame of 0.25 s
    };
    // Each x is 10 times the eased alpha at 0.25, 0.5, 0.75 and 1. For SmoothStep the first is 10
    // * 0.15625 = 1.5625 and the third 10 * 0.84375 = 8.4375.
    const Case cases[] = {{Transition::Linear, {2.5f, 5.0f, 7.5f, 10.0f}},
                          {Transition::SmoothStep, {1.5625f, 5.0f, 8.4375f, 10.0f}}};
    for (const Case& c : cases) {
        SetUp();
        Rig r = MakeRig(Behaviour::Interrupt, c.transition);
        std::vector<std::string> events;
        // Both listeners append to one list, so comparing it also fixes the order: the old shot is
        // released before the new one is taken, and both happen inside the request.
        r.a->onUnlock.AddListener([&] { events.push_back("unlock A"); });
        r.b->onLock.AddListener([&] { events.push_back("lock B"); });
        // Lets the director take up A and leaves a delta of 0.25 s behind, which the first blend
        // step inside ChangeCameraShot uses.
        Frames(1, 0.25f);
        EXPECT_EQ(r.director->place(), r.a);
        r.director->ChangeCameraShot(r.b, false);
        EXPECT_EQ(events, (std::vector<std::string>{"unlock A", "lock B"}));
        EXPECT_TRUE(r.b->locked());
        // Step 0 is checked before any frame runs. Even at the last step, with the camera standing
        // on B, the change still counts as running and A is still the actual place; both flip one
        // frame later.
        for (std::size_t i = 0; i < c.xs.size(); ++i) {
            if (i > 0) Frames(1, 0.25f);
            EXPECT_NEAR(r.camera->node->GetPosition().x, c.xs[i], 1e-4f) << "step " << i;
            EXPECT_TRUE(r.director->inChange());
            EXPECT_EQ(r.director->actualPlace(), r.a);
        }
        // The lens is fully eased by the last blend step, before the change is closed.
        EXPECT_NEAR(r.camera->fieldOfView, 40.0f, 1e-4f);
        Frames(1, 0.25f);   // the frame after the end
        EXPECT_FALSE(r.director->inChange());
        EXPECT_EQ(r.director->actualPlace(), r.b);
        r.b->node->localPosition = {12, 0, 0};   // a shown shot is applied every frame
        Frames(1, 0.25f);
        ExpectVec(r.camera->node->GetPosition(), {12, 0, 0});
        TearDown();
    }
}

TEST_F(CameraTest, PullBackIsLargestInTheMiddleAndNoneAtTheEnds) {
    Rig r = MakeRig(Behaviour::Interrupt);
    r.director->midPush = true;
    r.director->midPushIntensity = 0.5f;
    Frames(1, 0.25f);
    r.director->ChangeCameraShot(r.b, false);
    // Pulled back along the view (+z) by sin(m pi / 2) * 10 * 0.5.
    const float expected[] = {-5.0f * std::sin(0.25f * 3.14159265f), -5.0f, -5.0f * std::sin(0.25f * 3.14159265f), 0.0f};
    // The factor m rises to 1 half way and falls back again: alpha 0.25 gives m = 0.5 and z of
    // about -3.54, alpha 0.5 gives m = 1 and z = -5, and alpha 1 gives m = 0 and z = 0.
    for (int i = 0; i < 4; ++i) {
        if (i > 0) Frames(1, 0.25f);
        EXPECT_NEAR(r.camera->node->GetPosition().z, expected[i], 1e-4f) << "step " << i;
    }
    // Without midPush the path is straight.
    r.director->midPush = false;
    // The blend to B has reached its end but is not closed yet. These frames close it, so the next
    // request starts a fresh blend and does not interrupt one.
    Frames(2, 0.25f);
    r.director->ChangeCameraShot(r.a, false);
    // This frame brings the blend to alpha 0.5, where a pull-back would be at its largest.
    Frames(1, 0.25f);
    EXPECT_NEAR(r.camera->node->GetPosition().z, 0.0f, 1e-5f);
}

// Sends a second request while the first is still blending, once for each behaviour. Each part
// begins in a fresh scene so that no lock or queued request carries over.
TEST_F(CameraTest, RequestsDuringAChangeAreDroppedQueuedOrInterrupt) {
    {   // Ignore: dropped.
        Rig r = MakeRig(Behaviour::Ignore);
        Frames(1, 0.25f);
        r.director->ChangeCameraShot(r.b, false);
        r.director->ChangeCameraShot(r.c, false);
        // The dropped request leaves no trace: B stays the target and C is not even locked.
        EXPECT_EQ(r.director->targetPlace, r.b);
        EXPECT_FALSE(r.c->locked());
        // Three frames bring the blend from 0.25 to 1, the next closes it and the last one applies
        // B as a shown shot.
        Frames(5, 0.25f);
        ExpectVec(r.camera->node->GetPosition(), {10, 0, 0});
    }
    TearDown();
    SetUp();
    {   // Wait: the second blend starts only after the first has reached its shot.
        Rig r = MakeRig(Behaviour::Wait);
        Frames(1, 0.25f);
        r.director->ChangeCameraShot(r.b, false);
        r.director->ChangeCameraShot(r.c, false);
        std::vector<glm::vec3> path{r.camera->node->GetPosition()};
        // Two blends of one second need eight steps plus the closing frames, so twelve frames let
        // both finish.
        for (int i = 0; i < 12; ++i) {
            Frames(1, 0.25f);
            path.push_back(r.camera->node->GetPosition());
        }
        // The path's size stands for "not found"; the ASSERT_LT below stops the case if no point
        // came close to B.
        std::size_t reachedB = path.size();
        for (std::size_t i = 0; i < path.size(); ++i)
            if (glm::distance(path[i], glm::vec3(10, 0, 0)) < 1e-4f) {
                reachedB = i;
                break;
            }
        ASSERT_LT(reachedB, path.size());
        // C lies up the y axis, so a y other than 0 before B is reached would mean that the queued
        // blend had begun too early.
        for (std::size_t i = 0; i < reachedB; ++i) EXPECT_NEAR(path[i].y, 0.0f, 1e-5f) << i;
        ExpectVec(path.back(), {0, 10, 0});
        EXPECT_EQ(r.director->actualPlace(), r.c);
        EXPECT_FALSE(r.director->inChange());
    }
    TearDown();
    SetUp();
    {   // Interrupt: the new blend starts from the interrupted change's target.
        Rig r = MakeRig(Behaviour::Interrupt);
        Frames(1, 0.25f);
        r.director->ChangeCameraShot(r.b, false);
        Frames(1, 0.25f);
        EXPECT_NEAR(r.camera->node->GetPosition().x, 5.0f, 1e-4f);
        r.director->ChangeCameraShot(r.c, false);
        // The camera was at x = 5, but the blend starts from B at (10, 0, 0): a quarter of the way
        // to (0, 10, 0) is (7.5, 2.5, 0). Starting from the camera's own position would have given
        // x = 3.75.
        ExpectVec(r.camera->node->GetPosition(), {7.5f, 2.5f, 0});
        // The interrupted target becomes the actual place although the camera had not arrived
        // there.
        EXPECT_EQ(r.director->actualPlace(), r.b);
        Frames(5, 0.25f);
        ExpectVec(r.camera->node->GetPosition(), {0, 10, 0});
        // The shot already targeted: nothing at all.
        int locks = 0;
        r.c->onLock.AddListener([&] { ++locks; });
        r.director->ChangeCameraShot(r.c, false);
        EXPECT_EQ(locks, 0);
        // Immediate: a jump.
        r.director->ChangeCameraShot(r.a, true);
        // No frame runs between the request and these checks: an immediate change is complete when
        // the call returns.
        ExpectVec(r.camera->node->GetPosition(), {0, 0, 0});
        EXPECT_FALSE(r.director->inChange());
        EXPECT_EQ(r.director->actualPlace(), r.a);
    }
}

TEST_F(CameraTest, ShotsClampFollowAimAndAskForThemselvesWhenEnabled) {
    engine::Camera* camera = MainCamera();
    auto* director = Root("Director")->AddComponent<CameraDirector>();
    engine::Node* target = Root("Target", {0, 0, 5});
    engine::Node* leader = Root("Leader", {4, 0, 0});
    auto* aim = Root("Aim", {0, 0, 0})->AddComponent<CameraShot>();
    aim->nearClipPlane = 0.0f;
    aim->lookTarget = target;
    // Moved aside before the first frame, so the shot has to turn from +z to +x to face it.
    target->localPosition = {5, 0, 0};
    auto* follow = Root("Follow")->AddComponent<CameraShot>();
    follow->followTarget = leader;
    engine::Node* late = Root("Late", {3, 3, 3});
    // The node is switched off before the shot is added and set up, so that enabling happens at
    // SetActive(true) below, when both flags are already in place.
    late->SetActive(false);
    auto* onEnable = late->AddComponent<CameraShot>();
    onEnable->changeOnEnable = true;
    onEnable->immediate = true;
    Frames(1);
    EXPECT_FLOAT_EQ(aim->nearClipPlane, 0.01f);
    // Following and aiming are given 200 frames of 0.02 s, or 4 s, to settle within the tolerance.
    Frames(200);
    EXPECT_NEAR(glm::dot(aim->node->Forward(), glm::vec3(1, 0, 0)), 1.0f, 1e-3f);
    ExpectVec(follow->node->GetPosition(), {4, 0, 0}, 1e-3f);
    // The director has no default place, and no shot has asked to be shown so far.
    EXPECT_EQ(director->place(), nullptr);
    // Enabling the node makes the shot request itself. The camera jumps within this call, since
    // immediate is set and no frame follows before the checks.
    late->SetActive(true);
    EXPECT_EQ(director->place(), onEnable);
    ExpectVec(camera->node->GetPosition(), {3, 3, 3});
    // Lock asks for an animated change.
    aim->Lock();
    // The locks change hands at the request, while the blend itself is still running.
    EXPECT_TRUE(director->inChange());
    EXPECT_TRUE(aim->locked());
    EXPECT_FALSE(onEnable->locked());
}

TEST_F(CameraTest, WithoutACameraTheDirectorWarnsOnce) {
    auto* shot = Root("Shot")->AddComponent<CameraShot>();
    auto* director = Root("Director")->AddComponent<CameraDirector>();
    director->defaultPlace = shot;
    Frames(3);
    // Three frames ran without a camera, yet the message was logged a single time.
    EXPECT_EQ(Logged("Cannot find Main Camera object in the current scene."), 1);
    engine::Camera* camera = MainCamera();
    shot->node->localPosition = {1, 2, 3};
    // A camera added later is picked up on the next frame, without setting up the director again.
    Frames(1);
    EXPECT_EQ(director->controlledCamera(), camera);
    ExpectVec(camera->node->GetPosition(), {1, 2, 3});
    // The stored camera destroyed: the next one found takes over.
    engine::Destroy(camera->node);
    // Leaves the director a frame without its camera before the second one is made.
    Frames(1);
    engine::Camera* second = MainCamera();
    Frames(1);
    EXPECT_EQ(director->controlledCamera(), second);
    ExpectVec(second->node->GetPosition(), {1, 2, 3});
}

TEST_F(CameraTest, DriftRunsOnlyWhileItsShotIsLocked) {
    MainCamera();
    auto* director = Root("Director")->AddComponent<CameraDirector>();
    engine::Node* n = Root("Drifting", {0, 0, 0});
    auto* shot = n->AddComponent<CameraShot>();
    auto* drift = n->AddComponent<CameraAnimation>();
    // Without noise the drift is a straight line whose length is speed times time, so the end
    // point can be given exactly.
    drift->noiseIntensity = 0.0f;
    drift->speed = 1.0f;
    auto* other = Root("Other")->AddComponent<CameraShot>();
    Frames(1);
    // Added enabled, the drift is switched off by the first frame because its shot is not locked.
    // From here on the lock and unlock of the shot switch it.
    EXPECT_FALSE(drift->enabled);
    director->ChangeCameraShot(shot, true);
    EXPECT_TRUE(drift->enabled);
    Frames(50);   // 1 s at 1 m/s along -z
    ExpectVec(n->GetPosition(), {0, 0, -1.0f}, 1e-3f);
    director->ChangeCameraShot(other, true);
    EXPECT_FALSE(drift->enabled);
    Frames(10);
    ExpectVec(n->GetPosition(), {0, 0, -1.0f}, 1e-3f);
    // Noise fades in over the first second and stays within its scale.
    drift->noiseIntensity = 0.1f;
    director->ChangeCameraShot(shot, true);
    // Two seconds go well past the fade-in, so the noise is at full strength when measured.
    Frames(100);
    // Start position plus drifted offset is where the node would be without noise, so the
    // difference below is the noise alone.
    const glm::vec3 start = drift->startPosition + drift->offset;
    const glm::vec3 noise = n->GetPosition() - start;
    for (int k = 0; k < 3; ++k) {
        EXPECT_GE(noise[k], 0.0f);
        // The upper bound is 1.5 times the intensity: 0.1 * 1.5 = 0.15. The small extra allows for
        // float rounding.
        EXPECT_LE(noise[k], 0.15f + 1e-5f);
    }
}

TEST_F(CameraTest, SceneFileFieldsReachTheComponents) {
    // The director names its default place by node and must end up holding the CameraShot on that
    // node. The behaviour is written as the number of its enum value, 1 being Wait.
    const auto doc = nlohmann::json::parse(R"({ "nodes": [
        { "name": "Main Camera", "tag": "MainCamera", "components": [ { "type": "Camera" } ] },
        { "name": "Start", "position": [1, 0, 0], "components": [ { "type": "CameraShot", "fieldOfView": 35 } ] },
        { "name": "Director", "components": [ { "type": "CameraDirector", "defaultPlace": "Start",
            "swapTime": 2, "changeBehaviour": 1, "midPush": true, "midPushIntensity": 0.3 } ] } ] })");
    auto scene = engine::SceneFile::FromJson(doc, "Camera");
    ASSERT_TRUE(scene);
    // GoogleTest evaluates the streamed message only on failure, so the first error is not read
    // while the list is empty.
    EXPECT_TRUE(engine::SceneFile::lastErrors.empty()) << engine::SceneFile::lastErrors[0];
    // The scene is moved into the manager here; from then on it has to be reached through
    // Active(), and it is woken before the first frame.
    engine::SceneManager::SetActive(std::move(scene));
    engine::SceneFile::AwakeAll(engine::SceneManager::Active());
    Frames(1);
    auto* director = engine::SceneManager::Active().Find("Director")->GetComponent<CameraDirector>();
    ASSERT_NE(director, nullptr);
    EXPECT_EQ(director->changeBehaviour, Behaviour::Wait);
    EXPECT_FLOAT_EQ(director->swapTime, 2.0f);
    EXPECT_TRUE(director->midPush);
    ASSERT_NE(director->place(), nullptr);
    EXPECT_EQ(director->place()->node->name, "Start");
    // The value passes from the JSON to the shot, and the director copies it to the camera in the
    // single frame run above.
    EXPECT_NEAR(engine::Camera::Main()->fieldOfView, 35.0f, 1e-5f);
}
