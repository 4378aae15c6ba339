// Camera maths against hand-computed projections, headless.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/Node.h"
#include "engine/render/Camera.h"
#include "engine/render/NullRenderer.h"

using namespace engine;

namespace {

constexpr float kTan30 = 0.57735027f;   // tan(fov / 2) for the default 60 degrees

// The camera is never handed the renderer; it finds the current one by itself. Declaring the
// renderer first makes it exist before the camera and outlive it.
struct CameraTest : ::testing::Test {
    NullRenderer renderer{1280, 720};
    std::unique_ptr<Node> node = std::make_unique<Node>("Camera");
    Camera* camera = node->AddComponent<Camera>();
};

void ExpectNear(const glm::vec3& actual, const glm::vec3& expected, float tolerance) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

TEST_F(CameraTest, WorldToScreenPointOfKnownPoints) {
    const float aspect = 1280.0f / 720.0f;
    struct Case {
        const char* what;
        glm::vec3 world;
        glm::vec3 screen;
    };
    // Screen x and y are pixels from the bottom left, and z is the distance along the view
    // direction, negative behind the camera. At distance 10 half the view is 10 * 0.577 = 5.77
    // high and 10.26 wide, which gives the edges. At distance 20 half the width is 20.53, so x = 2
    // lands at 640 + 640 * 2 / 20.53, about 702.4.
    const Case cases[] = {
        {"ahead", {0, 0, 10}, {640, 360, 10}},
        {"top edge", {0, 10 * kTan30, 10}, {640, 720, 10}},
        {"bottom edge", {0, -10 * kTan30, 10}, {640, 0, 10}},
        {"right edge", {10 * kTan30 * aspect, 0, 10}, {1280, 360, 10}},
        {"halfway to the left edge", {-5 * kTan30 * aspect, 0, 10}, {320, 360, 10}},
        {"farther away shrinks", {2, 0, 20}, {640 + 640 * 2 / (20 * kTan30 * aspect), 360, 20}},
        {"behind", {0, 0, -4}, {640, 360, -4}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ExpectNear(camera->WorldToScreenPoint(c.world), c.screen, 0.01f);
    }
}

TEST_F(CameraTest, FollowsTheNodePose) {
    node->localPosition = {5, 1, 0};
    node->SetLocalEulerAngles({0, 90, 0});   // looking along +x; its right is -z
    // The point is 10 units along +x from the node at x = 5, so it falls in the middle of the
    // screen at depth 10.
    ExpectNear(camera->WorldToScreenPoint({15, 1, 0}), {640, 360, 10}, 0.01f);
    const glm::vec3 right = camera->WorldToScreenPoint({15, 1, -2});
    EXPECT_GT(right.x, 640.0f);
    const glm::vec3 above = camera->WorldToScreenPoint({15, 3, 0});
    EXPECT_GT(above.y, 360.0f);
}

TEST_F(CameraTest, ScreenToWorldInvertsWorldToScreen) {
    node->localPosition = {1, 2, -3};
    // Turning about all three axes shows up a wrong rotation order or a missing roll, which a
    // plain yaw would hide.
    node->SetLocalEulerAngles({20, -35, 5});
    const glm::vec3 points[] = {{0, 0, 5}, {3, -1, 8}, {-2, 4, 2}, {10, 10, 30}};
    for (bool ortho : {false, true}) {
        camera->orthographic = ortho;
        for (const auto& p : points) {
            SCOPED_TRACE(ortho ? "orthographic" : "perspective");
            // The depth in z is what makes the way back possible: without it a pixel stands for a
            // whole line of points.
            ExpectNear(camera->ScreenToWorldPoint(camera->WorldToScreenPoint(p)), p, 1e-3f);
        }
    }
}

TEST_F(CameraTest, OrthographicSizeIsHalfTheViewHeight) {
    camera->orthographic = true;
    camera->orthographicSize = 4.0f;
    // Distance does not change the size.
    ExpectNear(camera->WorldToScreenPoint({0, 4, 50}), {640, 720, 50}, 0.01f);
    // Two units below the middle with a size of 4 is half of the lower half: 360 - 360 * 2 / 4 =
    // 180.
    ExpectNear(camera->WorldToScreenPoint({0, -2, 5}), {640, 180, 5}, 0.01f);
}

TEST_F(CameraTest, ScreenPointToRayStartsOnTheNearPlaneAndHitsTheProjectedPoint) {
    node->localPosition = {0, 1, 0};
    camera->nearClipPlane = 0.5f;
    const Camera::Ray centre = camera->ScreenPointToRay({640, 360});
    // The node stands at y = 1 looking along +z, so the near plane at 0.5 puts the origin at (0,
    // 1, 0.5).
    ExpectNear(centre.origin, {0, 1, 0.5f}, 1e-4f);
    ExpectNear(centre.direction, {0, 0, 1}, 1e-5f);

    const glm::vec3 target{2, -1, 7};
    const glm::vec3 s = camera->WorldToScreenPoint(target);
    const Camera::Ray ray = camera->ScreenPointToRay({s.x, s.y});
    EXPECT_NEAR(glm::length(ray.direction), 1.0f, 1e-5f);
    // With a unit direction the dot product is the distance to the point of the ray nearest the
    // target. That point equals the target only if the ray really passes through it.
    const float along = glm::dot(target - ray.origin, ray.direction);
    ExpectNear(ray.GetPoint(along), target, 1e-3f);
}

TEST_F(CameraTest, AspectComesFromTheRendererOrTheFallbackSize) {
    EXPECT_FLOAT_EQ(camera->Aspect(), 1280.0f / 720.0f);
    renderer.SetSize(600, 800);
    EXPECT_FLOAT_EQ(camera->Aspect(), 0.75f);
    EXPECT_EQ(Camera::ScreenHeight(), 800);
    // A wider window sees more to the sides, not more above.
    ExpectNear(camera->WorldToScreenPoint({0, 10 * kTan30, 10}), {300, 800, 10}, 0.01f);
}

TEST(CameraWithoutRenderer, UsesTheFallbackSize) {
    // A renderer left over from another test would supply its own size and hide the fallback, so
    // its absence is checked first.
    ASSERT_EQ(Renderer::Current(), nullptr);
    Node n("Camera");
    auto* c = n.AddComponent<Camera>();
    EXPECT_EQ(Camera::ScreenWidth(), Camera::fallbackScreenSize.x);
    EXPECT_EQ(Camera::ScreenHeight(), Camera::fallbackScreenSize.y);
    ExpectNear(c->WorldToScreenPoint({0, 0, 3}), {640, 360, 3}, 0.01f);
}

TEST(CameraMain, PrefersTheMainCameraTagAndSkipsDisabledOnes) {
    // Cameras are found across the whole process, so this holds only if those of earlier tests are
    // gone.
    EXPECT_EQ(Camera::Main(), nullptr);
    Node a("A"), b("B"), c("C");
    auto* first = a.AddComponent<Camera>();
    auto* tagged = b.AddComponent<Camera>();
    EXPECT_EQ(Camera::Main(), first);
    b.tag = "MainCamera";
    // The tag wins although the other camera was added earlier.
    EXPECT_EQ(Camera::Main(), tagged);
    tagged->enabled = false;
    EXPECT_EQ(Camera::Main(), first);
    a.SetActive(false);
    // The tagged camera is still disabled and the first one's node is now inactive, so no
    // candidate is left.
    EXPECT_EQ(Camera::Main(), nullptr);
    auto* late = c.AddComponent<Camera>();
    EXPECT_EQ(Camera::Main(), late);
}

} // namespace
