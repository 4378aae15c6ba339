// Subtitles: long texts split into timed lines at spaces, shown one after
// another and hidden after the last.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/core/Loop.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "toolbox/speech/SubtitleManager.h"

using ostrane::SubtitleManager;

namespace {

// A text of `length` characters with spaces exactly at the given indices.
std::string Text(std::size_t length, std::initializer_list<std::size_t> spaces) {
    // The indices must be below length, as they are written without a bounds check.
    std::string t(length, 'x');
    for (std::size_t s : spaces) t[s] = ' ';
    return t;
}

// Rounds to hundredths, so that computed times can be compared with short literals: 6.3423 becomes
// 6.34.
float Round2(float v) { return std::round(v * 100.0f) / 100.0f; }

// Needed only by tests that show subtitles over time; splitting and searching are static and run
// without a scene.
class SubtitlesTest : public ::testing::Test {
protected:
    void SetUp() override { engine::SceneManager::SetActive(std::make_unique<engine::Scene>("Test")); }
    void TearDown() override {
        engine::Loop::Shutdown();
        engine::Loop::ClearServices();
    }
    SubtitleManager* Add() { return engine::SceneManager::Active().CreateRoot("Subtitles")->AddComponent<SubtitleManager>(); }
};

} // namespace

TEST(SubtitleSplitting, Table) {
    // A line is cut at the last space within max, and that space is dropped: 150 characters with a
    // space at 90 give 90 and 59. A tail of up to max / 4.5 characters, 20 for 90, joins the line
    // before it. With a limit of 9, the spaces at 7 and 13 are the cuts, and the 9 characters left
    // fit whole.
    const struct {
        const char* what;
        std::string text;
        int max;
        std::vector<std::size_t> lengths;
    } table[] = {
        {"short text", "Hello there", 90, {11}},
        {"empty text", "", 90, {0}},
        {"a 15-character tail joins the line before", Text(100, {84}), 90, {100}},
        {"a 59-character tail stands alone", Text(150, {90}), 90, {90, 59}},
        {"no space: one long line", Text(200, {}), 90, {200}},
        {"only a leading space: one long line", Text(120, {0}), 90, {120}},
        {"three lines", Text(250, {80, 170}), 90, {80, 89, 79}},
        {"the tail threshold is max / 4.5", Text(112, {90}), 90, {90, 21}},
        {"a tail of exactly 20 joins", Text(111, {90}), 90, {111}},
        {"a short limit", "one two three four five", 9, {7, 5, 9}},
    };
    for (const auto& row : table) {
        const auto lines = SubtitleManager::DivideText(row.text, row.max);
        std::vector<std::size_t> lengths;
        for (const auto& l : lines) lengths.push_back(l.size());
        EXPECT_EQ(lengths, row.lengths) << row.what;
    }
    EXPECT_EQ(SubtitleManager::DivideText("one two three four five", 9),
              (std::vector<std::string>{"one two", "three", "four five"}));
}

TEST(SubtitleSplitting, Searches) {
    // Both searches return the position after the match, not the match itself: the space at index
    // 5 gives 6. That is where the next line starts, and -1 means nothing was found.
    EXPECT_EQ(SubtitleManager::PreviousCharacterOccurence("ab cd ef", 7, ' '), 6);
    EXPECT_EQ(SubtitleManager::PreviousCharacterOccurence("ab cd ef", 4, ' '), 3);
    EXPECT_EQ(SubtitleManager::PreviousCharacterOccurence("abcdef", 5, ' '), -1);
    // A start beyond the end finds nothing instead of reading outside the text.
    EXPECT_EQ(SubtitleManager::PreviousCharacterOccurence("ab", 50, ' '), -1);
    EXPECT_EQ(SubtitleManager::FirstCharacterOccurence("ab cd ef", 3, ' '), 6);
    EXPECT_EQ(SubtitleManager::FirstCharacterOccurence("ab cd ef", 7, ' '), -1);
    // A negative start counts as 0, so the 'a' at index 0 gives 1.
    EXPECT_EQ(SubtitleManager::FirstCharacterOccurence("ab", -3, 'a'), 1);
}

TEST(SubtitleSplitting, TimeSharedByLength) {
    // The shares are taken from the 149 characters shown, without the dropped space: 10.5 * 90 /
    // 149 is 6.34 and 10.5 * 59 / 149 is 4.16.
    const auto d = SubtitleManager::CalculateDuration({std::string(90, 'x'), std::string(59, 'x')}, 10.5f);
    ASSERT_EQ(d.size(), 2u);
    EXPECT_EQ(Round2(d[0]), 6.34f);
    EXPECT_EQ(Round2(d[1]), 4.16f);
    // With a total length of 0 the result is 0 and not the outcome of a division by zero.
    EXPECT_EQ(SubtitleManager::CalculateDuration({""}, 3.0f), std::vector<float>{0.0f});
}

TEST_F(SubtitlesTest, LinesFollowOneAnotherThenThePanelHides) {
    SubtitleManager* s = Add();
    EXPECT_FALSE(s->panelVisible);
    const std::string text = Text(150, {90});
    // A duration of 0 asks for one worked out from the text, here 0.07 s a character.
    s->ShowSubtitle(text, "Crew", 0.0f);   // 150 characters: 10.5 s
    EXPECT_TRUE(s->panelVisible);
    EXPECT_EQ(s->subjectText, "Crew");
    EXPECT_EQ(s->subtitleText, text.substr(0, 90));
    EXPECT_EQ(Round2(s->currentSentenceTimer), 6.34f);

    for (int i = 0; i < 320; ++i) engine::Loop::Step(0.02f);   // 6.4 s
    // Starts at 91 because the space at index 90 belongs to neither line.
    EXPECT_EQ(s->subtitleText, text.substr(91));
    // The last line lasts 4.16 s plus 1.5 s extra, and about 0.06 s of it has passed since the
    // switch. The tolerance covers the switch falling on a whole step of 0.02 s.
    EXPECT_NEAR(s->currentSentenceTimer, 4.164f + 1.5f - 0.06f, 0.045f);   // switched within a frame of 6.34 s

    // The two lines and the extra time come to 12.0 s. The panel is still up after these steps,
    // and the five that follow go past its end.
    for (int i = 0; i < 280; ++i) engine::Loop::Step(0.02f);   // 5.6 s more: 5.66 s of the last line
    EXPECT_TRUE(s->panelVisible);
    for (int i = 0; i < 5; ++i) engine::Loop::Step(0.02f);
    EXPECT_FALSE(s->panelVisible);
    EXPECT_TRUE(s->subtitleText.empty());
    EXPECT_TRUE(s->subjectText.empty());
    EXPECT_FALSE(s->sentences.has_value());
}

TEST_F(SubtitlesTest, SwitchesAndLimits) {
    SubtitleManager* s = Add();
    s->SetShowSubtitles(false);
    // A marker value, so that any write to the label would show.
    s->subjectText = "before";
    s->ShowSubtitle("Hello", "Crew", 2.0f);
    EXPECT_FALSE(s->panelVisible);
    EXPECT_EQ(s->subjectText, "before");   // not even the speaker label

    s->SetShowSubtitles(true);
    s->ShowSubtitle("One line", "", 2.0f);
    EXPECT_FLOAT_EQ(s->currentSentenceTimer, 3.5f);   // the only line gets the extra 1.5 s
    // An empty text closes the panel that the line before opened, even though a speaker is given.
    s->ShowSubtitle("", "Crew", 0.0f);
    EXPECT_FALSE(s->panelVisible);

    s->ShowSubtitle("Again", "", 1.0f);
    s->EraseSubtitle();
    EXPECT_FALSE(s->panelVisible);

    s->SetCharacterNum(45.9f);
    // The fraction is cut off, not rounded: 45.9 gives 45.
    EXPECT_EQ(s->maxCharactersNum(), 45);
    EXPECT_EQ(std::string(SubtitleManager::LOREM_IPSUM).size(), 231u);
}
