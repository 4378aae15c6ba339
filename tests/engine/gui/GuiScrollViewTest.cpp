// Scroll views: the clamped scroll position, content coordinates and clipping.
#include <gtest/gtest.h>

#include "GuiTestSupport.h"

using namespace engine;
using guitest::GuiDriver;

TEST(GuiScrollViewTest, ScrollPositionIsClampedToTheContent) {
    GuiDriver gui;
    const Rect view{10, 20, 100, 200};
    struct Case {
        Rect content;
        glm::vec2 asked;
        glm::vec2 expected;
    };
    const Case cases[] = {
        {{0, 0, 80, 1000}, {0, 350}, {0, 350}},       // within range
        {{0, 0, 80, 1000}, {0, -40}, {0, 0}},         // above the top
        {{0, 0, 80, 1000}, {0, 5000}, {0, 800}},      // below the end: content minus view height
        {{0, 0, 80, 150}, {0, 30}, {0, 0}},           // content fits: no scrolling
        {{0, 0, 300, 1000}, {500, 10}, {200, 10}},    // horizontal as well
    };
    for (const Case& c : cases) {
        glm::vec2 got{-1, -1};
        gui.Frame([&] {
            got = GUI::BeginScrollView(view, c.asked, c.content);
            GUI::EndScrollView();
        });
        EXPECT_EQ(got, c.expected) << c.asked.x << "," << c.asked.y;
    }
}

TEST(GuiScrollViewTest, ContentIsOffsetByTheScrollAndClippedToTheView) {
    GuiDriver gui;
    auto tex = guitest::Solid(4, 4, 1, 1, 1);
    gui.Frame([&] {
        GUI::BeginScrollView(Rect{10, 20, 100, 200}, {0, 50}, Rect{0, 0, 80, 1000});
        GUI::SetNextControlName("Line");
        GUI::DrawTexture(Rect{0, 100, 80, 10}, tex.get());
        GUI::EndScrollView();
        GUI::DrawTexture(Rect{0, 0, 5, 5}, tex.get());   // outside: no offset, no clip
    });
    const auto& c = GUI::DrawCommands();
    ASSERT_EQ(c.size(), 2u);
    EXPECT_EQ(c[0].rect, (Rect{10, 70, 80, 10}));   // x + 10, y + 20 - 50
    EXPECT_EQ(c[0].clip, (Rect{10, 20, 100, 200}));
    EXPECT_EQ(*GUI::FindNamedRect("Line"), (Rect{10, 70, 80, 10}));
    EXPECT_EQ(c[1].rect, (Rect{0, 0, 5, 5}));
    EXPECT_GT(c[1].clip.width, 10000.0f);
}

TEST(GuiScrollViewTest, ButtonOutsideTheVisibleAreaDoesNotClick) {
    GuiDriver gui;
    int clicks = 0;
    // Scrolled so the button's screen rectangle lies above the view.
    auto draw = [&] {
        GUI::BeginScrollView(Rect{0, 100, 200, 100}, {0, 100}, Rect{0, 0, 200, 400});
        if (GUI::Button(Rect{0, 50, 200, 40}, "hidden")) ++clicks;   // screen y 50..90
        GUI::EndScrollView();
    };
    gui.NewFrame();
    Input::MoveMouse({100, 70});
    Input::SetMouseButton(0, true);
    Input::SetMouseButton(0, false);
    gui.Passes(draw);
    EXPECT_EQ(clicks, 0);
}

TEST(GuiScrollViewTest, UnbalancedEndIsLoggedOnce) {
    GuiDriver gui;
    guitest::LogCapture log;
    gui.Frame([] { GUI::EndScrollView(); });
    EXPECT_EQ(log.lines.size(), 1u);
}
