// Skins from JSON files: what is read, what is defaulted, and what happens
// with a malformed file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "GuiTestSupport.h"
#include "engine/core/Resources.h"

using namespace engine;

TEST(GuiSkinTest, ReadsStylesStatesAndCustomStyles) {
    // The capture has to exist before the skin is parsed, since the missing image is reported
    // during parsing.
    guitest::LogCapture log;
    const auto skin = guitest::TestSkin();
    ASSERT_NE(skin, nullptr);
    EXPECT_EQ(skin->label.fontSize, 20);   // the skin-wide size
    EXPECT_EQ(skin->label.normal.textColor, glm::vec4(0, 0, 0, 1));
    EXPECT_EQ(skin->label.hover.textColor, glm::vec4(0, 0, 0, 1));   // a state left out looks like normal
    EXPECT_FALSE(skin->label.wordWrap);
    EXPECT_EQ(skin->button.alignment, TextAnchor::MiddleCenter);
    // These are shared pointers, so equality means the very same texture object and not just equal
    // pixels.
    EXPECT_EQ(skin->button.hover.background, guitest::SkinImages().at("Test/ButtonHover"));
    EXPECT_EQ(skin->button.hover.textColor, glm::vec4(1, 1, 0, 1));   // from normal
    EXPECT_EQ(skin->window.border, (RectOffset{10, 10, 10, 10}));
    ASSERT_EQ(skin->customStyles.size(), 2u);
    EXPECT_EQ(skin->customStyles[0].name, "Terms");
    EXPECT_EQ(skin->customStyles[0].fontSize, 30);
    EXPECT_TRUE(skin->customStyles[0].wordWrap);
    // Index 1 is the "Info" style. It names the button as its base, so it takes over the alignment
    // it does not set itself.
    const GUIStyle& info = skin->CustomStyle(1);
    EXPECT_EQ(info.alignment, TextAnchor::MiddleCenter);   // based on the button
    EXPECT_EQ(info.normal.background, nullptr);            // image not found: draws nothing
    EXPECT_TRUE(log.Mentions("Test/Missing"));
    // One lookup covers custom names and built-in style names, and it returns a pointer into the
    // skin itself, not a copy.
    EXPECT_EQ(skin->FindStyle("Terms"), &skin->customStyles[0]);
    EXPECT_EQ(skin->FindStyle("button"), &skin->button);
    EXPECT_EQ(skin->FindStyle("nothing"), nullptr);
}

TEST(GuiSkinTest, MalformedSkinsAreRejectedWithALogLine) {
    // Most entries are valid JSON with one mistake each: a root that is not an object, a value of
    // the wrong type, an unknown alignment or base, or a padding with two numbers where four are
    // needed. One mistake is enough to reject the whole skin.
    const char* bad[] = {
        "not json",
        "[1, 2]",
        R"({"fontSize": "big"})",
        R"({"label": {"alignment": "Sideways"}})",
        R"({"label": {"padding": [1, 2]}})",
        R"({"button": {"normal": {"textColor": [1, "red", 0]}}})",
        R"({"button": {"normal": {"background": 5}}})",
        R"({"box": {"wordWrap": "yes"}})",
        R"({"customStyles": {"a": 1}})",
        R"({"customStyles": [{"base": "slider"}]})",
        R"({"customStyles": [7]})",
    };
    for (const char* json : bad) {
        // A new capture for each entry keeps a line logged for an earlier one from satisfying the
        // check.
        guitest::LogCapture log;
        EXPECT_EQ(GUISkin::FromJson(json, "Bad/Skin"), nullptr) << json;
        EXPECT_TRUE(log.Mentions("Bad/Skin")) << json;
    }
}

TEST(GuiSkinTest, CustomStyleOutOfRangeIsASpareLabelLoggedOnce) {
    auto skin = guitest::TestSkin();
    guitest::LogCapture log;
    GUIStyle& spare = skin->CustomStyle(7);
    spare.fontSize = 99;   // writing to it is harmless
    skin->CustomStyle(7);
    skin->CustomStyle(-1);
    EXPECT_EQ(log.lines.size(), 2u);   // once for 7, once for -1
    // The spare held 99 after the write above, yet it reads as the label's 20 again. Values
    // written to it do not last across later calls.
    EXPECT_EQ(skin->CustomStyle(7).fontSize, skin->label.fontSize);
    EXPECT_EQ(skin->customStyles.size(), 2u);
}

TEST(GuiSkinTest, DefaultSkinHasEveryStyleTheScreensUse) {
    const GUISkin& d = GUISkin::Default();
    // Code that indexes custom styles by number relies on this count, because an index past the
    // end only yields the spare label.
    EXPECT_EQ(static_cast<int>(d.customStyles.size()), GUISkin::defaultCustomStyleCount);
    EXPECT_NE(d.box.normal.background, nullptr);
    EXPECT_NE(d.button.normal.background, nullptr);
    // The two images must differ, otherwise pointing at a button would show no change.
    EXPECT_NE(d.button.hover.background, d.button.normal.background);
    EXPECT_NE(d.textField.focused.background, nullptr);
}

namespace {
struct SkinFileTest : ::testing::Test {
    // The process id keeps test processes running at the same time out of each other's directory.
    std::filesystem::path root = std::filesystem::temp_directory_path() /
                                 ("altuvo-gui-skin-" + std::to_string(::getpid()));
    void SetUp() override {
        std::filesystem::create_directories(root / "MenuGUI");
        Resources::SetRoot(root);
    }
    void TearDown() override { std::filesystem::remove_all(root); }
    // The stream is a temporary, so the file is flushed and closed by the end of the statement and
    // can be loaded right away. The directory part of rel must already exist.
    void Write(const std::string& rel, const std::string& text) { std::ofstream(root / rel) << text; }
};
} // namespace

TEST_F(SkinFileTest, LoadsBySkinResourcePath) {
    // The file has the ".json" ending, but Load is given the path without it. An empty object is a
    // valid custom style, so three of them count as three and log nothing.
    Write("MenuGUI/MenuGUI.json", R"({"label": {"fontSize": 33}, "customStyles": [{}, {}, {}]})");
    guitest::LogCapture log;
    const auto skin = GUISkin::Load("MenuGUI/MenuGUI");
    EXPECT_EQ(skin->label.fontSize, 33);
    EXPECT_EQ(skin->customStyles.size(), 3u);
    EXPECT_TRUE(log.lines.empty());
}

TEST_F(SkinFileTest, MissingOrMalformedFileFallsBackToTheDefaultSkin) {
    // This file exists but ends in the middle of an object, while "Nothing" below has no file at
    // all. Both must end in the same fallback.
    Write("MenuGUI/Broken.json", "{\"label\": ");
    for (const char* path : {"MenuGUI/Nothing", "MenuGUI/Broken"}) {
        guitest::LogCapture log;
        const auto skin = GUISkin::Load(path);
        ASSERT_NE(skin, nullptr);
        EXPECT_EQ(static_cast<int>(skin->customStyles.size()), GUISkin::defaultCustomStyleCount) << path;
        EXPECT_TRUE(log.Mentions(path));
        // Default() returns one shared const skin, so the fallback has to be a separate object for
        // changes to stay out of it.
        EXPECT_NE(skin.get(), &GUISkin::Default());   // a copy the game may change
    }
}
