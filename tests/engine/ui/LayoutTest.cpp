// Anchors, pivots, offsets and canvas scaling of the retained interface
// layer, as tables over several screen shapes.
#include <gtest/gtest.h>

#include "engine/core/Loop.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/input/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

using namespace engine;

namespace {

// Compares within a small tolerance, since scaling and pivots bring rounding; the last argument
// names the table row in a failure.
void ExpectRect(const Rect& r, float x, float y, float w, float h, const char* what) {
    EXPECT_NEAR(r.x, x, 1e-3f) << what;
    EXPECT_NEAR(r.y, y, 1e-3f) << what;
    EXPECT_NEAR(r.width, w, 1e-3f) << what;
    EXPECT_NEAR(r.height, h, 1e-3f) << what;
}

} // namespace

TEST(RectTransformLayout, AnchorsPivotsAndOffsetsOverSeveralParents) {
    struct Case {
        const char* what;
        glm::vec2 anchorMin, anchorMax, pivot, position, sizeDelta;
        Rect parent;
        Rect expected;   // y up
    };
    // The size is the anchor box plus sizeDelta, and the pivot is placed at the anchor plus the
    // position. For the top-left row the anchor is (0, 600), the pivot lands on (10, 590), and an
    // 80 high box hanging below it starts at y = 510. For the margins the width is 800 - 40 = 760,
    // centred at 400, so x = 20.
    const Case cases[] = {
        {"centred fixed box", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 50}, {0, 0, 600, 1000}, {250, 475, 100, 50}},
        {"stretched fills the parent", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {0, 0, 1920, 1080}, {0, 0, 1920, 1080}},
        {"stretched with margins", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-40, -20}, {0, 0, 800, 600}, {20, 10, 760, 580}},
        {"top-left corner, pivot top-left", {0, 1}, {0, 1}, {0, 1}, {10, -10}, {200, 80}, {0, 0, 800, 600}, {10, 510, 200, 80}},
        {"bottom bar stretched across", {0, 0}, {1, 0}, {0.5f, 0}, {0, 0}, {0, 120}, {0, 0, 1080, 1920}, {0, 0, 1080, 120}},
        {"right half of an offset parent", {0.5f, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {100, 50, 400, 300}, {300, 50, 200, 300}},
    };
    for (const Case& c : cases) {
        // A new object per row, so no value carries over from the row before.
        RectTransform rt;
        rt.anchorMin = c.anchorMin;
        rt.anchorMax = c.anchorMax;
        rt.pivot = c.pivot;
        rt.anchoredPosition = c.position;
        rt.sizeDelta = c.sizeDelta;
        ExpectRect(rt.Compute(c.parent), c.expected.x, c.expected.y, c.expected.width, c.expected.height, c.what);
    }
}

TEST(RectTransformLayout, OffsetsMoveOneEdgeOnly) {
    RectTransform rt;
    rt.anchorMin = {0, 0};
    rt.anchorMax = {1, 1};
    rt.sizeDelta = {0, 0};
    rt.SetOffsetMin({10, 20});
    // The upper offsets are negative to move inwards: the width is 500 - 10 - 30 = 460 and the
    // height 400 - 20 - 40 = 340.
    rt.SetOffsetMax({-30, -40});
    ExpectRect(rt.Compute({0, 0, 500, 400}), 10, 20, 460, 340, "offsets");
    // Read back after both setters, which shows that moving the upper corner left the lower one in
    // place.
    EXPECT_NEAR(rt.OffsetMin().x, 10, 1e-4f);
    EXPECT_NEAR(rt.OffsetMax().y, -40, 1e-4f);
    // Zero offsets fill the anchor box again.
    rt.SetOffsetMin({0, 0});
    rt.SetOffsetMax({0, 0});
    ExpectRect(rt.Compute({0, 0, 500, 400}), 0, 0, 500, 400, "zero offsets");
}

TEST(CanvasScaling, ScaleFactorForScreenShapes) {
    struct Case {
        glm::vec2 screen;
        float match;
        float expected;
    };
    const glm::vec2 ref{1080, 1920};
    // Match 0 takes the width ratio, 1 the height ratio, and values between blend them
    // geometrically. For 1080 x 960 the ratios are 1 and 0.5, so 0.5 gives the square root of 0.5,
    // about 0.7071, and not 0.75.
    const Case cases[] = {
        {{1080, 1920}, 0.5f, 1.0f},  {{540, 960}, 0.5f, 0.5f},      {{2160, 3840}, 0.0f, 2.0f},
        {{1080, 960}, 0.0f, 1.0f},   {{1080, 960}, 1.0f, 0.5f},     {{1080, 960}, 0.5f, 0.70710678f},
        {{600, 1000}, 0.0f, 600.0f / 1080.0f}, {{1280, 720}, 1.0f, 0.375f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(Canvas::ScaleFactorFor(Canvas::ScaleMode::ScaleWithScreenSize, ref, c.match, 1.0f, c.screen), c.expected,
                    1e-4f)
            << c.screen.x << "x" << c.screen.y << " match " << c.match;
    // In this mode the fixed factor is returned, and the screen and the reference size have no
    // influence.
    EXPECT_FLOAT_EQ(Canvas::ScaleFactorFor(Canvas::ScaleMode::ConstantPixelSize, ref, 0.5f, 2.0f, {640, 480}), 2.0f);
}

TEST(CanvasScaling, ScreenRectsFollowTheScreenAndNodeScale) {
    Input::Reset();
    // The scene is handed over by unique_ptr, so the node and component pointers below are
    // borrowed and must not be deleted.
    SceneManager::SetActive(std::make_unique<Scene>("Layout"));
    Node* root = SceneManager::Active().CreateRoot("Canvas");
    auto* canvas = root->AddComponent<Canvas>();
    canvas->referenceResolution = {600, 1000};
    // With match 0 the scale depends on the width alone: 1200 / 600 = 2, although the height has
    // not changed.
    canvas->matchWidthOrHeight = 0.0f;
    Node* panel = root->CreateChild("Panel");
    auto* rt = panel->AddComponent<RectTransform>();
    rt->anchorMin = rt->anchorMax = {0.5f, 0.5f};
    rt->sizeDelta = {300, 200};
    Node* child = panel->CreateChild("Child");
    auto* crt = child->AddComponent<RectTransform>();
    // Stretched over the parent with no extra size, the child must end up with the panel's
    // rectangle, including the panel's own scale.
    crt->anchorMin = {0, 0};
    crt->anchorMax = {1, 1};
    crt->sizeDelta = {0, 0};

    struct Case {
        int w, h;
        float scale;
        Rect expected;   // GUI pixels
    };
    // At 1200 x 1000 the panel is 600 x 400 and starts at ((1200 - 600) / 2, (1000 - 400) / 2) =
    // (300, 300). At node scale 0.5 it shrinks to 150 x 100 about its centre, which moves the
    // corner from (150, 400) to (225, 450).
    const Case cases[] = {
        {600, 1000, 1.0f, {150, 400, 300, 200}},
        {300, 500, 1.0f, {75, 200, 150, 100}},
        {1200, 1000, 1.0f, {300, 300, 600, 400}},   // match width: twice as large, centred
        {600, 1000, 0.5f, {225, 450, 150, 100}},    // scaled about the centre pivot
    };
    for (const Case& c : cases) {
        Input::SetScreen(c.w, c.h, 0);
        panel->localScale = glm::vec3(c.scale);
        // No frame runs in this test, so layout is called by hand, after the screen and the scale
        // have been set.
        canvas->Layout();
        ExpectRect(rt->screenRect, c.expected.x, c.expected.y, c.expected.width, c.expected.height, "panel");
        ExpectRect(crt->screenRect, c.expected.x, c.expected.y, c.expected.width, c.expected.height, "child fills panel");
    }
    Loop::Shutdown();
    Input::Reset();
}
