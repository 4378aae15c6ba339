// The menu's rules on their own: which game scene the progress leads to, the
// flights entry, the terms scroll range, the help box's scale, the second
// presentation's NEXT, the pose change that brings the second help message
// and the line breaking of long texts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/gui/GUIStyle.h"
#include "menu/MainScreen.h"

namespace {

// Progress decides first and the pick only matters from level 2 on. Level 0 gives the plain scene
// even with pick 1, and level 1 gives the _Alt scene even with pick 0. At level 2, pick 0 leads to
// "Altuvo_Male" and pick 1 to "Altuvo_Male_Alt" for avatar 1.
TEST(MenuRules, LevelToSceneTable) {
    struct Case {
        int levelSolved, scenarioActivated, gender;
        const char* scene;
    } cases[] = {
        {0, 0, 1, "Altuvo_Male"},       {0, 1, 1, "Altuvo_Male"},       {0, 0, 2, "Altuvo_Female"},
        {1, 0, 1, "Altuvo_Male_Alt"},   {1, 1, 2, "Altuvo_Female_Alt"}, {1, 0, 2, "Altuvo_Female_Alt"},
        {2, 0, 1, "Altuvo_Male"},       {2, 1, 1, "Altuvo_Male_Alt"},   {2, 0, 2, "Altuvo_Female"},
        {2, 1, 2, "Altuvo_Female_Alt"},
        // Any avatar value but 1 plays the female passenger.
        {0, 0, 0, "Altuvo_Female"},     {1, 0, -1, "Altuvo_Female_Alt"},
        // A damaged store: progress beyond 2 still lets the pick decide, below 0 is none.
        {3, 0, 1, "Altuvo_Male"},       {3, 1, 1, "Altuvo_Male_Alt"},   {-1, 1, 1, "Altuvo_Male"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "level " << c.levelSolved << ", pick " << c.scenarioActivated
                                          << ", avatar " << c.gender);
        EXPECT_EQ(MainScreen::GameSceneName(c.levelSolved, c.scenarioActivated, c.gender), c.scene);
    }
}

// A flight counts when the whole entry, apart from blanks, tabs or line ends around it, is a
// number from 0 to 730 with at most one sign. An accepted entry stays in the box exactly as typed,
// so "007" yields 7 but still reads "007". A refused one gives -1 and empties the box.
TEST(MenuRules, FlightsEntryValidationTable) {
    struct Case {
        const char* typed;
        std::int32_t flight;     // after the check
        const char* boxAfter;    // what the box shows on the next pass
    } cases[] = {
        {"0", 0, "0"},           {"730", 730, "730"},     {"12", 12, "12"},     {" 12 ", 12, " 12 "},
        {"\t12\n", 12, "\t12\n"}, {"+12", 12, "+12"},     {"007", 7, "007"},    {"-0", 0, "-0"},
        {"731", -1, ""},         {"-1", -1, ""},          {"", -1, ""},         {"   ", -1, ""},
        {"12a", -1, ""},         {"a12", -1, ""},         {"1 2", -1, ""},      {"1.5", -1, ""},
        {"+", -1, ""},           {"--1", -1, ""},         {"+-1", -1, ""},      {"2147483648", -1, ""},
        {"99999999999999999999999", -1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("typed \"") + c.typed + "\"");
        std::string box = c.typed;
        // 123 is no row's expected result, so a check that forgot to write the flight would show
        // up in both the accepted and the refused rows.
        std::int32_t flight = 123;
        MainScreen::ValidateFlight(box, flight);
        EXPECT_EQ(flight, c.flight);
        EXPECT_EQ(box, c.boxAfter);
    }
}

// Parsing and the 0 to 730 limit are separate steps. ParseFlight returns any value that fits 32
// signed bits and gives nullopt one step beyond, so an overflow cannot wrap round into a valid
// flight.
TEST(MenuRules, FlightsParseCoversTheWholeSignedRange) {
    EXPECT_EQ(MainScreen::ParseFlight("2147483647"), std::optional<std::int32_t>(2147483647));
    EXPECT_EQ(MainScreen::ParseFlight("-2147483648"), std::optional<std::int32_t>(INT32_MIN));
    EXPECT_EQ(MainScreen::ParseFlight("-2147483649"), std::nullopt);
    // Still out of the questionnaire's range: the box empties at once.
    std::string box = "2147483647";
    std::int32_t flight = 0;
    MainScreen::ValidateFlight(box, flight);
    EXPECT_EQ(flight, -1);
    EXPECT_EQ(box, "");
}

// The new offset is scroll - axis / 3, held between 0 and content - visible. From 690 with axis
// -400 it would reach about 823 and stops at 1000 - 300 = 700. When the text is shorter than the
// view, 200 - 300 is negative and the upper limit becomes 0, which is why an old offset of 50
// falls back to 0.
TEST(MenuRules, TermsScrollStaysBetweenTopAndEnd) {
    struct Case {
        const char* what;
        float scroll, axis, content, visible, expected;
    } cases[] = {
        // Each of a frame's three passes moves a third: the text follows
        // the pointer one to one.
        {"a finger moving up scrolls the text up", 10, -30, 1000, 300, 20},
        {"a finger moving down scrolls back", 50, 30, 1000, 300, 40},
        {"never above the top", 5, 400, 1000, 300, 0},
        {"never past the end", 690, -400, 1000, 300, 700},
        {"exactly at the end", 700, 0, 1000, 300, 700},
        {"a short text does not scroll", 0, -400, 200, 300, 0},
        {"a short text pulls a stale offset back", 50, 0, 200, 300, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FLOAT_EQ(MainScreen::ScrollTerms(c.scroll, c.axis, c.content, c.visible), c.expected);
    }
}

// The scale runs in a straight line from 1.2 at ratio 0 to 1.46 at ratio 1, so 0.5 gives 1.2 +
// 0.13 = 1.33. Ratios outside that range are held at its ends. NAN needs its own row because every
// ordering comparison with it is false, so a plain clamp would let it through into the layout.
TEST(MenuRules, HelpBoxScaleFollowsTheScreenShape) {
    struct Case {
        float ratio, k;
    } cases[] = {{0.0f, 1.2f}, {0.5f, 1.33f}, {1.0f, 1.46f}, {3.0f, 1.46f}, {-0.5f, 1.2f}, {NAN, 1.2f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ratio);
        EXPECT_FLOAT_EQ(MainScreen::HelpScale(c.ratio), c.k);
    }
}

// The opacity is the time past seven seconds, held between 0 and 1: 7.25 s gives 0.25 and 8 s
// gives 1. At exactly 7.0 s the button is not shown yet, so it never counts as shown while fully
// transparent. Level 2 skips the timer, hence 1.0 and not 0.5 at 7.5 s.
TEST(MenuRules, SecondPresentationNextFadesInAfterSevenCountedSeconds) {
    struct Case {
        float seconds;
        int levelSolved;
        bool shown;
        float opacity;
    } cases[] = {
        {0.0f, 0, false, 0.0f}, {6.99f, 1, false, 0.0f}, {7.0f, 1, false, 0.0f}, {7.25f, 0, true, 0.25f},
        {8.0f, 1, true, 1.0f},  {30.0f, 1, true, 1.0f},
        // A player who has passed both scenarios has it at once, opaque.
        {0.0f, 2, true, 1.0f},  {7.5f, 2, true, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.seconds << " s, level " << c.levelSolved);
        EXPECT_EQ(MainScreen::SecondNextShown(c.seconds, c.levelSolved), c.shown);
        EXPECT_NEAR(MainScreen::SecondNextOpacity(c.seconds, c.levelSolved), c.opacity, 1e-5f);
    }
}

// The result is the sum of the absolute differences, position by position. In the last check four
// values move by 0.05, two up and two down: a signed sum would be 0, the expected one is 0.2.
TEST(MenuRules, PoseChangeSumsTheFiveDifferences) {
    const std::array<float, 5> recorded{0.78f, 0.59f, 0.67f, 0.0f, 0.45f};
    EXPECT_FLOAT_EQ(MainScreen::PoseChange(recorded, recorded), 0.0f);
    EXPECT_NEAR(MainScreen::PoseChange(recorded, {0.68f, 0.59f, 0.67f, 0.0f, 0.45f}), 0.1f, 1e-6f);
    // Opposite moves add up instead of cancelling out.
    EXPECT_NEAR(MainScreen::PoseChange(recorded, {0.83f, 0.54f, 0.67f, 0.05f, 0.40f}), 0.2f, 1e-6f);
}

// --- Line breaking -----------------------------------------------------------

engine::GUIStyle Style(int fontSize) {
    engine::GUIStyle s;
    s.fontSize = fontSize;
    s.wordWrap = true;
    return s;
}

// Splits at line ends and keeps an empty last line. The empty text gives no lines at all.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    std::stringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    // getline reports nothing after a final line end, so "one\n" would come back as one line. This
    // adds the empty second one.
    if (!text.empty() && text.back() == '\n') out.push_back("");
    return out;
}

TEST(MenuRules, LongTextsBreakAtBlanksWithinTheWidth) {
    const engine::GUIStyle style = Style(20);
    const std::string text = "Altuvo is made available free of charge for personal, non-commercial use only.";
    // The width is measured with the same style instead of being a fixed number, so the expected
    // first line does not depend on the font's metrics. The extra 1.0 keeps rounding from pushing
    // the last word out.
    const float width = style.CalcSize("Altuvo is made available").x + 1.0f;
    const std::string broken = MainScreen::BreakLines(text, style, width);
    const std::vector<std::string> lines = Lines(broken);
    // More than two lines are needed so that a middle line, with a break on both sides, is checked
    // too.
    ASSERT_GT(lines.size(), 2u);
    std::string joined;
    for (const std::string& l : lines) {
        EXPECT_LE(style.CalcSize(l).x, width) << l;
        EXPECT_FALSE(l.empty());
        EXPECT_NE(l.front(), ' ') << l;
        // Joining with exactly one blank must give back the source text. A lost word, a doubled
        // one or a blank left at a line's end would all make the comparison below fail.
        joined += (joined.empty() ? "" : " ") + l;
    }
    EXPECT_EQ(joined, text);   // only blanks became breaks
    EXPECT_EQ(lines[0], "Altuvo is made available");
}

TEST(MenuRules, LineBreakingKeepsParagraphsAndOverlongWords) {
    const engine::GUIStyle style = Style(20);
    // Wide enough for "word" but not for "word word", so every blank between two words in the
    // narrow rows has to become a break.
    const float narrow = style.CalcSize("word").x + 1.0f;
    struct Case {
        const char* what;
        std::string text;
        float width;
        std::string expected;
    } cases[] = {
        {"a text that fits stays as it is", "one\n\ntwo", 1000.0f, "one\n\ntwo"},
        {"Windows line ends count once", "one\r\ntwo\r\n", 1000.0f, "one\ntwo\n"},
        {"each paragraph breaks on its own", "word word\nword", narrow, "word\nword\nword"},
        {"a word longer than the line stands alone", "word incomprehensibilities word", narrow,
         "word\nincomprehensibilities\nword"},
        {"a single overlong word is left whole", "incomprehensibilities", narrow, "incomprehensibilities"},
        {"the empty text", "", narrow, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(MainScreen::BreakLines(c.text, style, c.width), c.expected);
    }
}

// When a sentence needs two lines, the break moves towards the middle instead of filling the first
// line.
TEST(MenuRules, ASentenceOverTwoLinesGetsLinesOfAboutEqualLength) {
    const engine::GUIStyle style = Style(20);
    const std::string text = "You are now going to deal with an emergency landing";
    // Just too narrow for the whole sentence: a greedy break would leave one
    // word on the second line.
    const float width = style.CalcSize(text).x - 5.0f;
    const std::vector<std::string> lines = Lines(MainScreen::BreakLines(text, style, width));
    ASSERT_EQ(lines.size(), 2u);
    const float first = style.CalcSize(lines[0]).x, second = style.CalcSize(lines[1]).x;
    // Evening out the lines must not push either of them past the allowed width.
    EXPECT_LE(std::max(first, second), width);
    // The shorter line must be more than 60 % as wide as the longer one. The bound is loose
    // because breaks can only fall between words.
    EXPECT_GT(std::min(first, second), 0.6f * std::max(first, second)) << lines[0] << " / " << lines[1];
    EXPECT_EQ(lines[0] + " " + lines[1], text);
}

TEST(MenuRules, WrappedHeightCountsEveryBrokenLine) {
    const engine::GUIStyle style = Style(20);
    const float narrow = style.CalcSize("word").x + 1.0f;
    // The text breaks into "word", "word", an empty line and "word". The empty paragraph takes a
    // full line too, so the height is 4 times the font size of 20, which is 80.
    EXPECT_FLOAT_EQ(MainScreen::WrappedHeight("word word\n\nword", style, narrow), 4 * 20.0f);
}

} // namespace
