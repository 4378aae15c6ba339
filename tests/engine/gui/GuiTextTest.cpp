// Text measuring on the font atlas, and typing into a text field.
#include <gtest/gtest.h>

#include "GuiTestSupport.h"
#include "engine/gui/GuiFont.h"

using namespace engine;
using guitest::GuiDriver;

namespace {
GUIStyle Style(int fontSize, bool wrap = false, RectOffset padding = {}) {
    GUIStyle s;
    s.fontSize = fontSize;
    s.wordWrap = wrap;
    s.padding = padding;
    return s;
}
} // namespace

TEST(GuiMeasureTest, CalcSizeGrowsWithTextLengthAndFontSize) {
    const GUIStyle small = Style(20), big = Style(40);
    const glm::vec2 a = small.CalcSize("Brace");
    const glm::vec2 b = small.CalcSize("Brace for impact");
    const glm::vec2 c = big.CalcSize("Brace");
    EXPECT_GT(a.x, 0.0f);
    EXPECT_GT(b.x, a.x);
    EXPECT_EQ(b.y, a.y);              // still one line
    EXPECT_NEAR(c.x, 2.0f * a.x, 2.0f);   // glyph widths scale with the size
    EXPECT_EQ(a.y, 20.0f);            // line height is the font size
    EXPECT_EQ(c.y, 40.0f);
}

TEST(GuiMeasureTest, PaddingNewlinesAndEmptyText) {
    const GUIStyle plain = Style(20), padded = Style(20, false, {3, 5, 7, 11});
    EXPECT_EQ(padded.CalcSize("x").x, plain.CalcSize("x").x + 8.0f);
    EXPECT_EQ(padded.CalcSize("x").y, plain.CalcSize("x").y + 18.0f);
    EXPECT_EQ(plain.CalcSize("one\ntwo").y, 40.0f);
    EXPECT_EQ(plain.CalcSize("one\n\nthree").y, 60.0f);
    EXPECT_EQ(plain.CalcSize("").x, 0.0f);
    EXPECT_EQ(plain.CalcSize("").y, 20.0f);   // an empty label still has a line
    EXPECT_EQ(Style(0).CalcSize("").y, static_cast<float>(GUIStyle::defaultFontSize));
}

TEST(GuiMeasureTest, WordWrapIncreasesCalcHeight) {
    const std::string text = "The brace position protects the head and the legs during an emergency landing.";
    const GUIStyle wrapped = Style(20, true), single = Style(20, false);
    const float oneLine = single.CalcHeight(text, 200.0f);
    EXPECT_EQ(oneLine, 20.0f);   // no wrapping: one line whatever the width
    const float narrow = wrapped.CalcHeight(text, 200.0f);
    const float wide = wrapped.CalcHeight(text, 2000.0f);
    EXPECT_EQ(wide, 20.0f);
    EXPECT_GT(narrow, 3.0f * 20.0f);
    EXPECT_EQ(std::fmod(narrow, 20.0f), 0.0f);   // whole lines
    // Every wrapped line fits the width.
    const auto layout = GuiFont::Instance().LayoutText(text, 20, 200.0f);
    for (const auto& line : layout.lines) EXPECT_LE(line.width, 200.5f);
    // Padding narrows the text and adds to the height.
    EXPECT_GE(Style(20, true, {20, 20, 5, 5}).CalcHeight(text, 200.0f), narrow + 10.0f);
}

TEST(GuiMeasureTest, ItalianAccentsAreMeasuredAsGlyphs) {
    const GUIStyle s = Style(30);
    EXPECT_GT(s.CalcSize("perché è così").x, s.CalcSize("perch  cos").x);
}

namespace {
struct TextFieldTest : ::testing::Test {
    GuiDriver gui;
    std::string text;
    int maxLength = -1;
    Rect fieldRect{100, 100, 200, 40};
    // One frame in which the field is drawn and its result kept.
    void Frame() {
        gui.Passes([&] {
            GUI::SetNextControlName("Flights");
            text = GUI::TextField(fieldRect, text, maxLength);
        });
    }
    void Press(glm::vec2 at) {
        gui.NewFrame();
        Input::MoveMouse(at);
        Input::SetMouseButton(0, true);
        Frame();
        gui.NewFrame();
        Input::SetMouseButton(0, false);
        Frame();
    }
    void Type(std::string_view typed, bool backspace = false) {
        gui.NewFrame();
        Input::AddText(typed);
        if (backspace) Input::SetKey(Key::Backspace, true);
        Frame();
        gui.NewFrame();
        if (backspace) Input::SetKey(Key::Backspace, false);
        Frame();
    }
};
} // namespace

TEST_F(TextFieldTest, TypingGoesIntoTheFocusedFieldOnly) {
    Type("12");
    EXPECT_EQ(text, "");   // no focus yet
    EXPECT_FALSE(Input::textInputRequested);
    Press({150, 120});
    EXPECT_TRUE(GUI::HasKeyboardFocus());
    EXPECT_TRUE(Input::textInputRequested);
    Type("12");
    EXPECT_EQ(text, "12");   // once, although the GUI ran three passes
    Type("3");
    EXPECT_EQ(text, "123");
    Press({10, 10});   // elsewhere
    EXPECT_FALSE(GUI::HasKeyboardFocus());
    EXPECT_FALSE(Input::textInputRequested);
    Type("4");
    EXPECT_EQ(text, "123");
}

TEST_F(TextFieldTest, BackspaceRemovesWholeCharactersAndControlsAreDropped) {
    Press({150, 120});
    Type("aè\t\x7f");
    EXPECT_EQ(text, "aè");
    Type("", true);
    EXPECT_EQ(text, "a");
    Type("", true);
    Type("", true);   // nothing left to remove
    EXPECT_EQ(text, "");
}

TEST_F(TextFieldTest, MaxLengthCountsCharacters) {
    maxLength = 3;
    Press({150, 120});
    Type("7è01");
    EXPECT_EQ(text, "7è0");
}

TEST_F(TextFieldTest, FocusEndsWhenTheFieldIsNoLongerDrawn) {
    Press({150, 120});
    ASSERT_TRUE(GUI::HasKeyboardFocus());
    gui.Frame([] {});
    EXPECT_FALSE(GUI::HasKeyboardFocus());
    EXPECT_FALSE(Input::textInputRequested);
}

TEST_F(TextFieldTest, FocusedFieldDrawsItsTextAndACaret) {
    text = "42";
    Press({150, 120});
    bool caret = false, label = false;
    for (const DrawCommand& c : GUI::DrawCommands()) {
        if (c.kind == DrawCommand::Kind::Fill) {
            caret = true;
            EXPECT_TRUE(fieldRect.Contains(c.rect.position()));
        }
        if (c.kind == DrawCommand::Kind::Text) label = c.text == "42";
    }
    EXPECT_TRUE(caret);
    EXPECT_TRUE(label);
}

TEST(GuiMeasureTest, WrappedTextKeepsItsOwnLineBreaks) {
    const GUIStyle wrapped = Style(20, true);
    // Three short lines fit any width: a wrapped layout must still break at
    // each "\n", and no line may carry one.
    const std::string text = "SKULL FRACTURE\nkeep the head\nagainst the seat";
    EXPECT_EQ(wrapped.CalcHeight(text, 2000.0f), 60.0f);
    const auto layout = GuiFont::Instance().LayoutText(text, 20, 2000.0f);
    ASSERT_EQ(layout.lines.size(), 3u);
    for (const auto& line : layout.lines)
        EXPECT_EQ(text.substr(line.begin, line.end - line.begin).find('\n'), std::string::npos);
}
