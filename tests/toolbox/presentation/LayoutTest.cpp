// Safe-area anchors over several screen shapes and insets, and AdaptWidth.
#include "PresentationFixture.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "toolbox/presentation/AdaptWidth.h"
#include "toolbox/presentation/CanvasSafeArea.h"

using ostrane::toolbox::ui::CanvasSafeArea;
using ostrane::uisystem::AdaptWidth;

// AnchorsFor works on plain numbers, so no canvas or node is needed. It divides the safe rectangle
// by the screen size and returns minimum x and y, then maximum x and y.
TEST(SafeAreaAnchors, TableOfScreensInsetsAndBorders) {
    constexpr int All = CanvasSafeArea::Up | CanvasSafeArea::Down | CanvasSafeArea::Left | CanvasSafeArea::Right;
    struct Case {
        const char* what;
        glm::vec2 screen;
        glm::vec4 safe;   // x, y, w, h from the lower-left corner
        int borders;
        float reduce;
        glm::vec4 anchors;
    };
    // With the home bar, 40 / 1000 = 0.04 and (40 + 900) / 1000 = 0.94. In landscape, 120 / 2400 =
    // 0.05 and 2280 / 2400 = 0.95. A border left out of the mask goes to the screen's edge, 0 or
    // 1.
    const Case cases[] = {
        {"no insets", {600, 1000}, {0, 0, 600, 1000}, All, 0, {0, 0, 1, 1}},
        {"phone with notch and home bar", {600, 1000}, {0, 40, 600, 900}, All, 0, {0, 0.04f, 1, 0.94f}},
        {"no borders kept: whole screen", {600, 1000}, {0, 40, 600, 900}, 0, 0, {0, 0, 1, 1}},
        {"only the top kept", {600, 1000}, {0, 40, 600, 900}, CanvasSafeArea::Up, 0, {0, 0, 1, 0.94f}},
        {"landscape with side insets", {2400, 1080}, {120, 0, 2160, 1080}, All, 0, {0.05f, 0, 0.95f, 1}},
        {"landscape, left only", {2400, 1080}, {120, 0, 2160, 1080}, CanvasSafeArea::Left, 0, {0.05f, 0, 1, 1}},
        {"reduced height when inset", {600, 1000}, {0, 40, 600, 900}, All, 0.1f, {0, 0.04f, 1, 0.04f + 0.99f}},
        {"full height is not reduced", {600, 1000}, {0, 0, 600, 1000}, All, 0.1f, {0, 0, 1, 1}},
    };
    for (const Case& c : cases) {
        const glm::vec4 a = CanvasSafeArea::AnchorsFor(c.safe, c.screen.x, c.screen.y, c.borders, c.reduce);
        // The quotients are not exact in float, hence the tolerance. A failure names the row and
        // the component, and the other rows still run.
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(a[i], c.anchors[i], 1e-4f) << c.what << " component " << i;
    }
}

TEST_F(PresentationTest, SafeAreaAppliesOnlyWhenItChanges) {
    engine::Input::SetScreen(600, 1000, 0);
    engine::Node* canvas = Root("Canvas");
    canvas->AddComponent<engine::Canvas>();
    engine::Node* frame = canvas->CreateChild("Frame");
    auto* rt = frame->AddComponent<engine::RectTransform>();
    auto* safe = frame->AddComponent<CanvasSafeArea>();
    Frames(1);
    EXPECT_EQ(rt->anchorMin, glm::vec2(0.0f));
    EXPECT_EQ(rt->anchorMax, glm::vec2(1.0f));
    // A value the component would not choose itself: if the area were applied again, it would go
    // back to 0.
    rt->anchorMin = {0.3f, 0.3f};           // the same safe area is not applied again
    Frames(1);
    EXPECT_EQ(rt->anchorMin, glm::vec2(0.3f));
    // The second inset is taken from the top and the fourth from the bottom: the area starts at y
    // = 40 and is 1000 - 60 - 40 = 900 high.
    engine::Input::safeInsets = {0, 60, 0, 40};   // a new safe area: applied within one physics step
    Frames(1);
    EXPECT_NEAR(rt->anchorMin.y, 0.04f, 1e-5f);
    EXPECT_NEAR(rt->anchorMax.y, 0.94f, 1e-5f);
    // The remembered area is in pixels, not anchors.
    EXPECT_EQ(safe->lastSafeArea, glm::vec4(0, 40, 600, 900));
}

TEST_F(PresentationTest, AdaptWidthFollowsTheReferenceAndFiresOncePerChange) {
    engine::Input::SetScreen(1000, 800, 0);
    engine::Node* canvas = Root("Canvas");
    auto* cv = canvas->AddComponent<engine::Canvas>();
    // Keeps the canvas units independent of the screen size, so the widths below can be compared
    // as plain numbers.
    cv->scaleMode = engine::Canvas::ScaleMode::ConstantPixelSize;
    engine::Node* ref = canvas->CreateChild("Reference");
    auto* refRt = ref->AddComponent<engine::RectTransform>();
    refRt->sizeDelta = {400, 100};
    engine::Node* panel = canvas->CreateChild("Panel");
    panel->AddComponent<engine::RectTransform>();
    auto* adapt = panel->AddComponent<AdaptWidth>();
    // The component sits on the panel but measures another node, so the panel can change without
    // changing its own reference.
    adapt->referenceRect = ref;
    std::vector<float> changes;
    adapt->onChange.AddListener([&](float w) { changes.push_back(w); });
    Frames(3);
    EXPECT_FLOAT_EQ(adapt->lastWidth, 320.0f);
    EXPECT_EQ(changes, std::vector<float>{320.0f});   // once, not every frame
    refRt->sizeDelta.x = 1000;
    Frames(2);
    EXPECT_FLOAT_EQ(adapt->lastWidth, 500.0f);        // bounded by maxWidth
    EXPECT_EQ(changes.size(), 2u);
    // The width reported by lastWidth has also reached the panel's own rectangle.
    EXPECT_NEAR(panel->GetComponent<engine::RectTransform>()->rect.width, 500.0f, 1e-3f);

    // Scale mode: the scale follows the reference up to maxWidth.
    engine::Node* scaled = canvas->CreateChild("Scaled");
    adapt->adaptType = AdaptWidth::AdaptType::Scale;
    adapt->scaleTransform = scaled;
    refRt->sizeDelta.x = 250;
    Frames(2);
    // 250 against a bound of 500 gives 0.5. The 600 set next would give 1.2 and is held at 1.
    EXPECT_NEAR(scaled->localScale.x, 0.5f, 1e-5f);
    refRt->sizeDelta.x = 600;
    Frames(2);
    EXPECT_FLOAT_EQ(scaled->localScale.y, 1.0f);
    // Still the two entries from the width mode: changes of scale do not fire onChange.
    EXPECT_EQ(changes.size(), 2u);
}
