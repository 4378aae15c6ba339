// Details of the menu that the flow tests pass over: the terms consent on
// the welcome screen, the terms button's wait for the cover, the pause
// between a game scene's load and its presentation, the layout numbers of
// the standard screens, the clouds of the wait cover and the first help
// message's words for a mouse or a finger.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MenuFixture.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/gui/GUI.h"
#include "engine/input/Input.h"
#include "engine/prefs/Prefs.h"
#include "menu/LanguageManager.h"
#include "profile/ProfileManager.h"

using State = MainScreen::MenuState;

namespace {

class WelcomeDetails : public MenuFixture {
protected:
    // The text draw commands of the last repaint that hold `part`.
    static int TextsWith(const std::string& part) {
        int n = 0;
        for (const auto& c : engine::GUI::DrawCommands())
            if (c.kind == engine::DrawCommand::Kind::Text && c.text.find(part) != std::string::npos) ++n;
        return n;
    }
    // The image draw commands of the last repaint showing this resource.
    static std::vector<engine::Rect> ImagesOf(const std::string& source) {
        std::vector<engine::Rect> rects;
        for (const auto& c : engine::GUI::DrawCommands())
            if (c.kind == engine::DrawCommand::Kind::Image && c.texture && c.texture->source == source) rects.push_back(c.rect);
        return rects;
    }
};

TEST_F(WelcomeDetails, TheTermsLineShowsUntilTheFirstNextAcceptsThem) {
    LaunchToWelcome();
    ASSERT_EQ(LanguageManager::GetStringItem("Presentation_Terms"), "By clicking NEXT, you accept the Terms and Conditions of Use");
    EXPECT_FALSE(ProfileManager::termsAccepted);
    EXPECT_EQ(TextsWith("you accept the Terms"), 1) << "the consent line is missing under NEXT";
    ASSERT_TRUE(Shown("NEXT"));

    Click("NEXT");
    EXPECT_TRUE(ProfileManager::termsAccepted);
    EXPECT_EQ(engine::Prefs::GetInt(ProfileManager::termsKey, 0), 1);

    // A later start knows it: the line is gone, the welcome screen is as before.
    Relaunch();
    ASSERT_TRUE(RunUntil([] { return MainScreen::menuState == State::First && MainScreen::CoverIsAway(); }));
    Frames(1);
    EXPECT_TRUE(ProfileManager::termsAccepted);
    EXPECT_EQ(TextsWith("you accept the Terms"), 0);
    EXPECT_TRUE(Shown("NEXT"));
}

TEST_F(WelcomeDetails, TheTermsButtonWaitsUntilTheCoverIsAway) {
    Launch();
    // The welcome screen is drawn under the cover as it fades out.
    ASSERT_TRUE(RunUntil([] { return MainScreen::menuState == State::First && MainScreen::inOut.IsFading(); }));
    Frames(1);
    ASSERT_TRUE(Shown("Terms"));
    Click("Terms");
    EXPECT_FALSE(MainScreen::showTerms) << "the terms opened under the cover";
    EXPECT_EQ(Logged("OPEN_TERMS"), 0);

    ASSERT_TRUE(RunUntil([] { return MainScreen::CoverIsAway(); }));
    Frames(1);
    Click("Terms");
    EXPECT_TRUE(MainScreen::showTerms);
    EXPECT_EQ(Logged("OPEN_TERMS"), 1);
}

TEST_F(WelcomeDetails, ThePresentationComesOneSecondAfterTheGameSceneHasLoaded) {
    StoreProfile(1, 0);
    engine::Prefs::SetInt("NewMessageReaded", 1);
    ASSERT_TRUE(engine::Prefs::Save());
    LaunchToWelcome();
    double loadedAt = -1.0;
    engine::SceneManager::sceneLoaded.push_back([&](const std::string& name) {
        if (name == "Altuvo_Male") loadedAt = engine::Time::time;
    });
    Click("NEXT");
    ASSERT_TRUE(RunUntil([&] { return loadedAt >= 0.0; }));
    ASSERT_TRUE(RunUntil([] { return MainScreen::menuState == State::Presentation; }));
    const double pause = engine::Time::time - loadedAt;
    EXPECT_GE(pause, 1.0 - 1e-6);
    EXPECT_LT(pause, 1.0 + 3 * dt);
}

TEST_F(WelcomeDetails, StandardScreensKeepTheirLayoutNumbers) {
    // At 1280x720: h = 720. Each rectangle as fractions of h (x of w where noted).
    const float w = 1280.0f, h = 720.0f;
    LaunchToWelcome();
    ASSERT_FLOAT_EQ(engine::GUI::ScreenHeight(), h);
    struct Case {
        const char* name;
        engine::Rect expected;
    } cases[] = {
        // The standard button is 0.19 h * 2.5 wide, 0.11 h high, centred.
        {"NEXT", {(w - 0.475f * h) / 2.0f, 0.78f * h, 0.475f * h, 0.11f * h}},
        // The information button sits 0.12 h from the right edge, 0.05 h from the top.
        {"Info", {w - 0.12f * h, 0.05f * h, 0.11f * h, 0.11f * h}},
        {"Terms", {(w - 1.01f * h) / 2.0f, 0.9f * h, 1.01f * h, 1.01f * h * 0.125f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto r = engine::GUI::FindNamedRect(c.name);
        ASSERT_TRUE(r.has_value());
        EXPECT_NEAR(r->x, c.expected.x, 0.5f);
        EXPECT_NEAR(r->y, c.expected.y, 0.5f);
        EXPECT_NEAR(r->width, c.expected.width, 0.5f);
        EXPECT_NEAR(r->height, c.expected.height, 0.5f);
    }

    // The plane with its smoke on the first presentation: 0.99 h wide, half
    // as high, centred at (0.5 w, 0.3 h).
    EndRun();
    StoreProfile(1, 0);
    engine::Prefs::SetInt("NewMessageReaded", 1);
    ASSERT_TRUE(engine::Prefs::Save());
    LaunchToWelcome();
    Click("NEXT");
    ASSERT_TRUE(RunUntil([] { return MainScreen::menuState == State::Presentation && MainScreen::CoverIsAway(); }));
    Frames(1);
    const auto smoke = ImagesOf("MenuGUI/Plane_Smoke");
    ASSERT_EQ(smoke.size(), 1u);
    EXPECT_NEAR(smoke[0].width, 0.99f * h, 0.5f);
    EXPECT_NEAR(smoke[0].height, 0.495f * h, 0.5f);
    EXPECT_NEAR(smoke[0].x + smoke[0].width / 2.0f, 0.5f * w, 0.5f);
    EXPECT_NEAR(smoke[0].y + smoke[0].height / 2.0f, 0.3f * h, 0.5f);
}

TEST_F(WelcomeDetails, TheCloudsOfTheCoverDriftToTheLeft) {
    Launch();
    Frames(2);
    const std::vector<engine::Rect> before = ImagesOf("GUI/Main_Cloud");
    ASSERT_EQ(before.size(), 5u);
    Frames(30);
    const std::vector<engine::Rect> after = ImagesOf("GUI/Main_Cloud");
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < before.size(); ++i) {
        EXPECT_LT(after[i].x, before[i].x - 1.0f) << "cloud " << i;
        EXPECT_EQ(after[i].y, before[i].y) << "cloud " << i;
    }
}

TEST_F(WelcomeDetails, TheFirstHelpSpeaksOfTheMouseWithoutATouchScreen) {
    struct Case {
        bool touch;
        LanguageManager::Language language;
        const char* words;
        const char* otherWords;
    } cases[] = {
        {false, LanguageManager::Language::EN, "with the mouse", "finger"},
        {true, LanguageManager::Language::EN, "with your finger", "mouse"},
        {false, LanguageManager::Language::IT, "con il mouse", "dito"},
        {true, LanguageManager::Language::IT, "con un dito", "mouse"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.words);
        StoreProfile(1, 0);
        engine::Prefs::SetInt("NewMessageReaded", 1);
        ASSERT_TRUE(engine::Prefs::Save());
        LaunchToWelcome();
        LanguageManager::gameLanguage = c.language;
        Click("NEXT");
        ASSERT_TRUE(RunUntil([] { return MainScreen::menuState == State::Presentation && MainScreen::CoverIsAway(); }));
        Frames(1);
        Click("NEXT");
        ASSERT_TRUE(RunUntil([] { return MainScreen::instance->helpMessages == 1; }));
        engine::Input::touchScreen = c.touch;
        Frames(40);
        EXPECT_EQ(TextsWith(c.words), 1);
        EXPECT_EQ(TextsWith(c.otherWords), 0);
        LanguageManager::gameLanguage = LanguageManager::Language::EN;
        engine::Input::touchScreen = false;
        EndRun();
    }
}

} // namespace
