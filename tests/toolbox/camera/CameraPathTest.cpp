/*
 * Checks how a camera path turns an alpha into a position and a facing for its target, and how
 * look-at helpers react to angles. MakePath builds a path from child nodes; a case then gives it a
 * target and runs a frame before it measures. Positions are read either by calling
 * GetSplineTransform directly or by setting alpha and stepping the loop, where the path that
 * changed last holds the target through a shared static pointer.
 */
#include <algorithm>
#include <string>
#include <vector>

#include "CameraFixture.h"
#include "toolbox/presentation/CameraPath.h"
#include "toolbox/presentation/CameraPathNode.h"
#include "toolbox/presentation/EventOnLookAtPoint.h"
#include "toolbox/presentation/LookObject.h"

using namespace ostrane::toolbox::camerasystem;
using PathTransition = CameraPath::Transition;

namespace {
// The children's order is the order of the points along the path. The path component is added
// last, when its nodes are already in place, and the caller still has to set a target.
CameraPath* MakePath(const std::string& name, const std::vector<glm::vec3>& points, bool align = false) {
    engine::Node* root = CameraTest::Root(name);
    for (std::size_t i = 0; i < points.size(); ++i) {
        engine::Node* c = root->CreateChild("Node" + std::to_string(i));
        c->localPosition = points[i];
        if (align) c->AddComponent<CameraPathNode>()->alignWithSpline = true;
    }
    return root->AddComponent<CameraPath>();
}
} // namespace

TEST(CameraPathRules, EasedParameterAndCatmullRomForms) {
    struct Case {
        PathTransition transition;
        float alpha, expected;
    };
    // EaseIn follows (3a^2 - a^3) / 2: 0.5 gives (0.75 - 0.125) / 2 = 0.3125. EaseOut mirrors it,
    // 1 - 0.3125 = 0.6875, and EaseInOut is the smooth step, 0.15625 at 0.25.
    const Case cases[] = {{PathTransition::Linear, 0.3f, 0.3f},      {PathTransition::EaseIn, 1.0f, 1.0f},
                          {PathTransition::EaseIn, 0.5f, 0.3125f},   {PathTransition::EaseOut, 0.5f, 0.6875f},
                          {PathTransition::EaseOut, 1.0f, 1.0f},     {PathTransition::EaseInOut, 0.5f, 0.5f},
                          {PathTransition::EaseInOut, 0.25f, 0.15625f}, {PathTransition::EaseIn, 0.0f, 0.0f}};
    for (const Case& c : cases) {
        // Easing needs no node or scene, so a bare path object is enough here.
        CameraPath p;
        p.transition = c.transition;
        p.alpha = c.alpha;
        EXPECT_NEAR(p.EaseAlpha(), c.expected, 1e-5f) << static_cast<int>(c.transition) << " at " << c.alpha;
    }
    // Uneven points, so that a swapped argument or a wrong coefficient would show. The curve runs
    // from p1 to p2, with p0 and p3 only shaping it, and the two forms must agree in between.
    const glm::vec3 p0(-1, 2, 0), p1(0, 0, 0), p2(3, 1, -1), p3(5, 5, 5);
    ExpectVec(CameraPath::ReturnCatmullRom(0.0f, p0, p1, p2, p3), p1);
    ExpectVec(CameraPath::ReturnCatmullRom(1.0f, p0, p1, p2, p3), p2);
    for (float t : {0.1f, 0.5f, 0.9f})
        ExpectVec(CameraPath::ComputePointOnCatmullRomCurve(t, p0, p1, p2, p3), CameraPath::ReturnCatmullRom(t, p0, p1, p2, p3));
}

TEST_F(CameraTest, PathPlacesItsTargetByShareOfLength) {
    CameraPath* path = MakePath("Line", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}});
    engine::Node* target = Root("Rider", {9, 9, 9});
    path->target = target;
    Frames(1);
    EXPECT_NEAR(path->totalDistance, 2.0f, 1e-4f);
    ASSERT_EQ(path->distanceSum.size(), 60u);
    // The length table is cumulative, so its last entry equals the whole length of 2.
    EXPECT_FLOAT_EQ(path->distanceSum.back().distance, path->totalDistance);
    struct Case {
        float alpha;
        glm::vec3 expected;
    };
    // Alpha is a share of the length: 0.25 * 2 = 0.5 along x. Values outside 0 to 1 stop at the
    // ends.
    const Case cases[] = {{0.0f, {0, 0, 0}}, {0.25f, {0.5f, 0, 0}}, {0.5f, {1, 0, 0}}, {1.0f, {2, 0, 0}},
                          {-1.0f, {0, 0, 0}}, {3.0f, {2, 0, 0}}};
    for (const Case& c : cases) {
        // With 1.0 as the last argument the target lands on the point within the call, so no
        // frames are needed.
        path->GetSplineTransform(c.alpha, target, 1.0f);
        ExpectVec(target->GetPosition(), c.expected, 1e-4f);
    }
    // The nodes face +z: the look curve lies one unit ahead of them.
    EXPECT_NEAR(glm::dot(target->Forward(), glm::vec3(0, 0, 1)), 1.0f, 1e-4f);
}

TEST_F(CameraTest, PathTravelsAtConstantSpeedOnACurveAndFacesAlongAlignedNodes) {
    CameraPath* path = MakePath("Curve", {{0, 0, 0}, {2, 0, 3}, {4, 0, 0}, {8, 0, 2}}, true);
    engine::Node* target = Root("Camera");
    path->target = target;
    Frames(2);
    std::vector<float> steps;
    glm::vec3 last(0.0f);
    // There are 101 positions but 100 steps: the first position has no predecessor and only sets
    // the starting point.
    for (int i = 0; i <= 100; ++i) {
        path->GetSplineTransform(i / 100.0f, target, 1.0f);
        if (i > 0) steps.push_back(glm::distance(last, target->GetPosition()));
        last = target->GetPosition();
    }
    ExpectVec(last, {8, 0, 2}, 1e-4f);
    const auto [mn, mx] = std::minmax_element(steps.begin(), steps.end());
    // The segments differ in length and bend, so stepping by the raw curve parameter would give
    // uneven steps. The longest may be at most 3 percent above the shortest.
    EXPECT_LT(*mx / *mn, 1.03f);   // equal shares of length, within the sampling
    // Aligned nodes: the first node faces along the curve, so the rider at
    // the start looks where the curve goes.
    path->GetSplineTransform(0.0f, target, 1.0f);
    // A short chord at the start of the first segment stands in for the curve's direction there.
    const glm::vec3 ahead = path->GetSplinePosition(0, 0.1f, 0.0f) - path->GetSplinePosition(0, 0.0f, 0.0f);
    EXPECT_GT(glm::dot(target->Forward(), glm::normalize(ahead)), 0.99f);
    // The last node has no segment after it, so it must face the way the curve arrives, taken from
    // the 0.9 point of the last segment to the end.
    EXPECT_GT(glm::dot(path->node->Child(3)->Forward(), glm::normalize(glm::vec3(8, 0, 2) - path->GetSplinePosition(2, 0.9f, 0.0f))), 0.99f);

    // Played and driven by alpha through frames: the rider eases to the point.
    path->Play();
    // Play puts the rider back at the start within the call, before any frame runs.
    ExpectVec(target->GetPosition(), {0, 0, 0}, 1e-4f);
    EXPECT_TRUE(path->active);
    path->alpha = 1.0f;
    // Frame updates are smoothed, so the rider gets 150 frames, or 3 s, to come within a
    // millimetre of the end.
    Frames(150);
    ExpectVec(target->GetPosition(), {8, 0, 2}, 1e-3f);
}

TEST_F(CameraTest, TheLastPathToChangeOwnsTheTarget) {
    CameraPath* first = MakePath("First", {{0, 0, 0}, {1, 0, 0}});
    CameraPath* second = MakePath("Second", {{0, 5, 0}, {1, 5, 0}});
    engine::Node* target = Root("Camera");
    // Both paths share one target, and their lines differ in y, so the target's height tells which
    // path placed it.
    first->target = second->target = target;
    Frames(1);
    first->alpha = 0.5f;
    Frames(1);
    EXPECT_EQ(CameraPath::enabledSplineController, first);
    ExpectVec(target->GetPosition(), {0.5f, 0, 0}, 1e-3f);   // snapped on taking over
    second->alpha = 1.0f;
    Frames(1);
    EXPECT_EQ(CameraPath::enabledSplineController, second);
    EXPECT_FALSE(first->active);
    ExpectVec(target->GetPosition(), {1, 5, 0}, 1e-3f);
    // The first path still has alpha 0.5 but must not pull the target back while its own alpha is
    // unchanged.
    Frames(20);
    ExpectVec(target->GetPosition(), {1, 5, 0}, 1e-3f);
}

TEST_F(CameraTest, PathsWithTooFewPointsDoLittle) {
    CameraPath* none = Root("Empty")->AddComponent<CameraPath>();
    CameraPath* one = MakePath("One", {{3, 2, 1}});
    engine::Node* target = Root("Camera", {7, 7, 7});
    none->target = one->target = target;
    Frames(1);
    // A path without nodes leaves the target where it was and reports the identity rotation,
    // written w first.
    none->GetSplineTransform(0.5f, target, 1.0f);
    ExpectVec(target->GetPosition(), {7, 7, 7});
    EXPECT_EQ(none->GetControlPointSplineRotation(target), glm::quat(1, 0, 0, 0));
    // A single node is the whole path: any alpha leads to it.
    one->GetSplineTransform(0.5f, target, 1.0f);
    ExpectVec(target->GetPosition(), {3, 2, 1});
    none->Alpha(0.7f);   // no points: nothing
    Frames(2);
}

TEST_F(CameraTest, LookObjectAimsAndLookEventsFollowTheAngle) {
    engine::Node* subject = Root("Head");
    engine::Node* point = Root("Point", {0, 0, 10});
    auto* aim = Root("Turret", {0, 0, 0})->AddComponent<LookObject>();
    aim->target = Root("Far", {-3, 0, 0});
    auto* ev = Root("Events")->AddComponent<EventOnLookAtPoint>();
    ev->subject = subject;
    ev->target = point;
    std::vector<std::string> events;
    ev->onStartLook.AddListener([&] { events.push_back("start"); });
    ev->onLook.AddListener([&] { events.push_back("look"); });
    ev->onStopLook.AddListener([&] { events.push_back("stop"); });
    struct Case {
        float yawDegrees;
        std::vector<std::string> expected;
    };
    // Yaw of the subject each frame; the events that frame.
    const Case cases[] = {{90, {"stop"}}, {25, {}}, {15, {"start", "look"}}, {0, {"look"}}, {-19, {"look"}},
                          {-21, {"stop"}}, {180, {}}};
    for (const Case& c : cases) {
        // Cleared for each row, so that the list holds the events of one frame.
        events.clear();
        subject->localRotation = glm::angleAxis(glm::radians(c.yawDegrees), glm::vec3(0, 1, 0));
        Frames(1);
        EXPECT_EQ(events, c.expected) << "yaw " << c.yawDegrees;
    }
    EXPECT_FALSE(ev->isLooking());
    EXPECT_NEAR(glm::dot(aim->node->Forward(), glm::vec3(-1, 0, 0)), 1.0f, 1e-4f);
    // A target at the subject's own place counts as looked at.
    point->localPosition = subject->GetPosition();
    events.clear();
    Frames(1);
    EXPECT_EQ(events, (std::vector<std::string>{"start", "look"}));
}
