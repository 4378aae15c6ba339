// What the repaint pass records: draw commands (rectangles, colours, images,
// depth order) and the hit rectangles of pressable and named elements.
#include <gtest/gtest.h>

#include "GuiTestSupport.h"
#include "engine/gui/Event.h"

using namespace engine;
using guitest::GuiDriver;
using Kind = DrawCommand::Kind;

namespace {
// GUI::skin is set from skin.get(), a raw pointer, so the fixture holds the shared pointer to keep
// the skin alive for the whole test. The driver's constructor resets Input and GUI, which gives
// each test a fresh start.
struct GuiDrawTest : ::testing::Test {
    GuiDriver gui;
    std::shared_ptr<GUISkin> skin = guitest::TestSkin();
    // Looks in the same map the test skin loaded its images from, so a pointer comparison is
    // enough to tell which image was drawn. An unknown path throws from at().
    const Texture* Image(const std::string& path) { return guitest::SkinImages().at(path).get(); }
};

// The tolerance is absolute, a thousandth of a unit per field, which leaves room for rounding in
// computed values such as thirds.
void ExpectRect(const Rect& actual, const Rect& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-3f);
    EXPECT_NEAR(actual.y, expected.y, 1e-3f);
    EXPECT_NEAR(actual.width, expected.width, 1e-3f);
    EXPECT_NEAR(actual.height, expected.height, 1e-3f);
}
} // namespace

TEST_F(GuiDrawTest, BoxDrawsItsBackgroundThenItsText) {
    gui.Frame([&] {
        GUI::skin = skin.get();
        GUI::Box(Rect{10, 20, 100, 50}, "Hi");
    });
    // The list is read after the frame has ended. The repaint is the last pass of a frame, so
    // these are its commands.
    const auto& c = GUI::DrawCommands();
    ASSERT_EQ(c.size(), 2u);
    EXPECT_EQ(c[0].kind, Kind::Image);
    EXPECT_EQ(c[0].texture, Image("Test/Box"));
    ExpectRect(c[0].rect, Rect{10, 20, 100, 50});
    EXPECT_EQ(c[0].color, glm::vec4(1.0f));
    EXPECT_EQ(c[1].kind, Kind::Text);
    EXPECT_EQ(c[1].text, "Hi");
    EXPECT_EQ(c[1].fontSize, 20);   // the skin's default size
    EXPECT_EQ(c[1].color, glm::vec4(1.0f));
    EXPECT_GE(c[1].rect.x, 10.0f);   // inside the box
    EXPECT_LE(c[1].rect.xMax(), 110.0f);
}

TEST_F(GuiDrawTest, LabelWithoutBackgroundDrawsOnlyText) {
    gui.Frame([&] {
        GUI::skin = skin.get();
        GUI::Label(Rect{0, 0, 300, 40}, "Welcome");
        GUI::Label(Rect{0, 50, 300, 40}, "");   // empty: nothing at all
    });
    const auto& c = GUI::DrawCommands();
    ASSERT_EQ(c.size(), 1u);
    EXPECT_EQ(c[0].kind, Kind::Text);
    // Black is the label's own text colour in the test skin; the default tint of white leaves it
    // unchanged.
    EXPECT_EQ(c[0].color, glm::vec4(0, 0, 0, 1));
    ASSERT_EQ(c[0].lines.size(), 1u);
    EXPECT_EQ(c[0].lines[0].position, glm::vec2(0.0f, 0.0f));   // upper left, no padding
}

TEST_F(GuiDrawTest, GreaterDepthIsDrawnFirstAndCallOrderHoldsWithinADepth) {
    const Texture* t = Image("Test/Box");
    gui.Frame([&] {
        GUI::depth = 1;
        GUI::DrawTexture(Rect{1, 0, 1, 1}, t);
        GUI::depth = 5;
        GUI::DrawTexture(Rect{2, 0, 1, 1}, t);
        GUI::depth = 3;
        GUI::DrawTexture(Rect{3, 0, 1, 1}, t);
        GUI::depth = 5;
        GUI::DrawTexture(Rect{4, 0, 1, 1}, t);
    });
    const auto& c = GUI::DrawCommands();
    ASSERT_EQ(c.size(), 4u);
    // The x value of each rectangle tells the calls apart. Depths 1, 5, 3, 5 for x = 1, 2, 3, 4
    // sort to 5, 5, 3, 1, and the two calls at depth 5 keep their order, so x = 2 comes before x =
    // 4.
    const float xs[] = {2, 4, 3, 1};
    const int depths[] = {5, 5, 3, 1};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(c[i].rect.x, xs[i]) << i;
        EXPECT_EQ(c[i].depth, depths[i]) << i;
    }
}

TEST_F(GuiDrawTest, TintMultipliesImageAndTextColours) {
    gui.Frame([&] {
        GUI::skin = skin.get();
        // Halves and ones are exact in floating point, so the products below can be compared with
        // EXPECT_EQ.
        GUI::color = glm::vec4(1.0f, 0.5f, 1.0f, 0.5f);
        GUI::Button(Rect{0, 0, 100, 40}, "Go");
    });
    const auto& c = GUI::DrawCommands();
    ASSERT_EQ(c.size(), 2u);
    EXPECT_EQ(c[0].color, glm::vec4(1.0f, 0.5f, 1.0f, 0.5f));
    EXPECT_EQ(c[1].color, glm::vec4(1.0f, 0.5f, 0.0f, 0.5f));   // yellow text × tint
}

TEST_F(GuiDrawTest, InvisibleAndMissingImagesDrawNothingButStillHitTest) {
    gui.Frame([&] {
        GUI::color.a = 0.0f;
        // The name belongs to the next control only, and it is what turns a plain image into an
        // element with a hit rectangle.
        GUI::SetNextControlName("Hands");
        GUI::DrawTexture(Rect{10, 10, 50, 50}, Image("Test/Box"));   // fully faded
        GUI::color.a = 1.0f;
        GUI::SetNextControlName("CRASH");
        GUI::DrawTexture(Rect{100, 10, 80, 80}, nullptr);            // image missing
        GUI::DrawTexture(Rect{0, 0, 5, 5}, nullptr);                 // unnamed: not an element
    });
    EXPECT_TRUE(GUI::DrawCommands().empty());
    // Three images were asked for, but only the two named ones are listed. Neither zero alpha nor
    // a null texture takes a named image out of hit testing.
    ASSERT_EQ(GUI::HitRects().size(), 2u);
    EXPECT_EQ(GUI::HitRects()[0].name, "Hands");
    ExpectRect(*GUI::FindNamedRect("CRASH"), Rect{100, 10, 80, 80});
    EXPECT_FALSE(GUI::FindNamedRect("Feet").has_value());
}

TEST_F(GuiDrawTest, HitRectsListButtonsAndTextFieldsWithTheirDepth) {
    gui.Frame([&] {
        GUI::depth = 4;
        GUI::Button(Rect{0, 0, 10, 10}, "a");
        GUI::depth = 2;
        GUI::SetNextControlName("Flights");
        GUI::TextField(Rect{20, 0, 50, 10}, "3");
        GUI::Label(Rect{0, 50, 10, 10}, "not pressable");
    });
    // The calls go from depth 4 to depth 2, so the order expected here fits both call order and
    // back-to-front order.
    const auto& h = GUI::HitRects();
    ASSERT_EQ(h.size(), 2u);
    // A button is listed even without a name, unlike an image, and its name is then empty.
    EXPECT_EQ(h[0].name, "");
    EXPECT_EQ(h[0].depth, 4);
    EXPECT_EQ(h[1].name, "Flights");
    EXPECT_EQ(h[1].depth, 2);
    ExpectRect(h[1].rect, Rect{20, 0, 50, 10});
}

TEST_F(GuiDrawTest, OnlyTheRepaintPassDraws) {
    gui.Frame([&] { GUI::Box(Rect{0, 0, 10, 10}, "x"); });
    ASSERT_FALSE(GUI::DrawCommands().empty());
    const std::size_t before = GUI::DrawCommands().size();
    // Two boxes are used where the frame had one, so the count would differ if a layout pass
    // recorded commands or cleared the earlier ones.
    gui.Pass(EventType::Layout, [&] { GUI::Box(Rect{0, 0, 10, 10}, "x"); GUI::Box(Rect{0, 0, 10, 10}, "y"); });
    EXPECT_EQ(GUI::DrawCommands().size(), before);
}

TEST_F(GuiDrawTest, ButtonLookFollowsHoverAndPress) {
    auto draw = [&] {
        GUI::skin = skin.get();
        GUI::Button(Rect{0, 0, 100, 40}, "");
    };
    // Input has to be fed between NewFrame and Passes, so the steps of Frame are written out here.
    gui.NewFrame();
    Input::MoveMouse({300, 300});
    gui.Passes(draw);
    EXPECT_EQ(GUI::DrawCommands()[0].texture, Image("Test/Button"));

    gui.NewFrame();
    Input::MoveMouse({50, 20});
    gui.Passes(draw);
    EXPECT_EQ(GUI::DrawCommands()[0].texture, Image("Test/ButtonHover"));

    gui.NewFrame();
    // The pointer stays at (50, 20) from the previous frame, so the press lands on the button. The
    // input pass comes before the repaint, which already shows the pressed look in this frame.
    Input::SetMouseButton(0, true);
    gui.Passes(draw);
    EXPECT_EQ(GUI::DrawCommands()[0].texture, Image("Test/ButtonActive"));
}

TEST_F(GuiDrawTest, ButtonTextIsCentredInAMiddleCenterStyle) {
    gui.Frame([&] {
        GUI::skin = skin.get();
        GUI::Button(Rect{100, 100, 300, 80}, "Next");
    });
    // Command 0 is the button's background, so the text is command 1.
    const auto& text = GUI::DrawCommands().at(1);
    ASSERT_EQ(text.kind, Kind::Text);
    // The centre of the button is x = 100 + 300 / 2 = 250 and y = 100 + 80 / 2 = 140. One unit of
    // slack is allowed on each axis.
    EXPECT_NEAR(text.rect.center().x, 250.0f, 1.0f);
    EXPECT_NEAR(text.rect.center().y, 140.0f, 1.0f);
}

TEST_F(GuiDrawTest, ScaleModesFitTheImageAspect) {
    const auto wide = guitest::Solid(20, 10, 1, 2, 3);   // aspect 2
    struct Case {
        ScaleMode mode;
        Rect rect;
        Rect uv;
    };
    // In a square of 100, an image of aspect 2 fits at 100 by 50, which leaves (100 - 50) / 2 = 25
    // above it. To fill the square it would have to be 200 wide, so only 100 / 200 = 0.5 of its
    // width shows, starting at (1 - 0.5) / 2 = 0.25.
    const Case cases[] = {
        {ScaleMode::StretchToFill, {0, 0, 100, 100}, {0, 0, 1, 1}},
        {ScaleMode::ScaleToFit, {0, 25, 100, 50}, {0, 0, 1, 1}},
        {ScaleMode::ScaleAndCrop, {0, 0, 100, 100}, {0.25f, 0, 0.5f, 1}},
    };
    for (const Case& c : cases) {
        gui.Frame([&] { GUI::DrawTexture(Rect{0, 0, 100, 100}, wide.get(), c.mode); });
        ASSERT_EQ(GUI::DrawCommands().size(), 1u);
        SCOPED_TRACE(static_cast<int>(c.mode));
        ExpectRect(GUI::DrawCommands()[0].rect, c.rect);
        ExpectRect(GUI::DrawCommands()[0].uv, c.uv);
    }
}

TEST_F(GuiDrawTest, TexCoordsArePassedThrough) {
    // The last argument turns blending off and must reach the command as alphaBlend.
    gui.Frame([&] { GUI::DrawTextureWithTexCoords(Rect{0, 0, 10, 10}, Image("Test/Box"), Rect{0.2f, 0.3f, 0.5f, 0.7f}, false); });
    ASSERT_EQ(GUI::DrawCommands().size(), 1u);
    ExpectRect(GUI::DrawCommands()[0].uv, Rect{0.2f, 0.3f, 0.5f, 0.7f});
    EXPECT_FALSE(GUI::DrawCommands()[0].alphaBlend);
}

TEST_F(GuiDrawTest, BorderedBackgroundIsNineSlicesWithFixedCorners) {
    gui.Frame([&] {
        GUI::skin = skin.get();
        GUI::Box(Rect{0, 0, 100, 60}, "", skin->window);
    });
    const auto& c = GUI::DrawCommands();
    // The text is empty and adds no command, so the nine slices are the whole list. They run row
    // by row from the top left, which puts the middle at index 4.
    ASSERT_EQ(c.size(), 9u);
    // The frame image is 30 pixels on each side with borders of 10, so a border covers a third of
    // the texture while staying 10 units wide on screen. The middle gets the rest: 100 - 20 = 80
    // by 60 - 20 = 40.
    const float third = 10.0f / 30.0f;
    ExpectRect(c[0].rect, Rect{0, 0, 10, 10});                 // top-left corner
    // Texture v runs upwards while screen y runs downwards, so the top row starts at v = 1 - third
    // and the bottom row at 0.
    ExpectRect(c[0].uv, Rect{0, 1 - third, third, third});     // the top of the image
    ExpectRect(c[4].rect, Rect{10, 10, 80, 40});               // the stretched middle
    ExpectRect(c[4].uv, Rect{third, third, 1 - 2 * third, 1 - 2 * third});
    ExpectRect(c[8].rect, Rect{90, 50, 10, 10});               // bottom-right corner
    ExpectRect(c[8].uv, Rect{1 - third, 0, third, third});
}

TEST_F(GuiDrawTest, StateIsResetAtTheStartOfEveryPass) {
    // The callable runs once per pass and leaves every value changed at its end. The checks in the
    // second and third pass therefore fail if a change carries over from the pass before.
    gui.Frame([&] {
        EXPECT_EQ(GUI::depth, 0);
        EXPECT_EQ(GUI::color, glm::vec4(1.0f));
        EXPECT_EQ(GUI::skin, nullptr);
        EXPECT_TRUE(GUI::enabled);
        GUI::depth = 9;
        GUI::color = glm::vec4(0.0f);
        GUI::skin = skin.get();
        GUI::enabled = false;
    });
}

TEST_F(GuiDrawTest, LayoutBoxesStackFromTheTopLeftCorner) {
    gui.Frame([&] {
        GUI::LayoutBox("60");
        GUI::LayoutBox("59");
    });
    const auto& c = GUI::DrawCommands();
    ASSERT_EQ(c.size(), 4u);   // two backgrounds and two texts
    EXPECT_EQ(c[0].rect.position(), glm::vec2(0.0f, 0.0f));
    // Index 2 is the second box's background, since each box records a background and then its
    // text. It starts exactly one box height down, with no gap.
    EXPECT_EQ(c[2].rect.x, 0.0f);
    EXPECT_NEAR(c[2].rect.y, c[0].rect.height, 1e-3f);
}
