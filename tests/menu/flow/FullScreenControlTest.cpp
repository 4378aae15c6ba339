// The browser's full-screen control on the menu's screens: offered, it is
// drawn on every screen at every landscape shape and on the turn screen,
// clear of every other control and text, and armed where it is drawn; it
// is hidden under the cover, the terms window and the presentations; the desktop never shows
// it (F11 and Alt+Enter are its keys there). The presentations hide it.
#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "MenuFixture.h"
#include "engine/gui/GUI.h"
#include "engine/input/Input.h"
#include "engine/platform/FullScreenRequest.h"
#include "menu/FullScreenButton.h"
#include "menu/LanguageManager.h"
#include "tests/support/FullScreenControlCheck.h"

using State = MainScreen::MenuState;
using Language = LanguageManager::Language;
using engine::FullScreenRequest;

namespace {

struct Shape {
    int width, height;
};
std::string Name(const Shape& s) { return std::to_string(s.width) + "x" + std::to_string(s.height); }

// The base for tests in which the control is offered. offerEverywhere and the armed state are
// static and outlive a test, so both are put back on the way out; left set, the offer would leak
// into NotOffered, which needs it to be off.
class Offered : public MenuFixture {
protected:
    void SetUp() override {
        MenuFixture::SetUp();
        FullScreenRequest::offerEverywhere = true;
        FullScreenRequest::Disarm();
    }
    void TearDown() override {
        FullScreenRequest::offerEverywhere = false;
        FullScreenRequest::Disarm();
        MenuFixture::TearDown();
    }
    // Plays one frame first, so the check sees the screen as the last click left it. EXPECT lets
    // the test go on after a failure, so one run can report several screens.
    void ExpectClear(const std::string& screen, const std::string& shape) {
        Frames(1);
        const auto problems = fullscreen_check::Problems();
        EXPECT_TRUE(problems.empty()) << screen << " at " << shape << layout_check::Join(problems);
    }
};

// Five shapes times two languages give ten runs of each test. The window gets its size in SetUp,
// before any scene is loaded, so the menu starts at that shape.
class OfferedOnShapes : public Offered, public ::testing::WithParamInterface<std::tuple<Shape, Language>> {
protected:
    void SetUp() override {
        Offered::SetUp();
        const Shape s = std::get<0>(GetParam());
        engine::Input::SetScreen(s.width, s.height, 0.0f);
    }
    std::string Where() const {
        return Name(std::get<0>(GetParam())) + (std::get<1>(GetParam()) == Language::IT ? " IT" : " EN");
    }
};

TEST_P(OfferedOnShapes, ANewPlayersScreensKeepItClearOfEverything) {
    LaunchToWelcome();
    LanguageManager::gameLanguage = std::get<1>(GetParam());
    ExpectClear("welcome", Where());
    Click("Info");
    ASSERT_EQ(MainScreen::menuState, State::Info);
    ExpectClear("information", Where());
    Click("CLOSE");
    Click("NEXT");
    ASSERT_EQ(MainScreen::menuState, State::Profile);
    // NEXT acts only with an avatar chosen and a valid flights entry, so both answers are given
    // here.
    Click("Male");
    Click("Flights");
    Type("12");
    ExpectClear("questionnaire", Where());
    Click("NEXT");
    // Waiting for the cover matters: it hides the control too, so a check made under it would pass
    // without showing that the presentation does the hiding.
    ASSERT_TRUE(RunUntil([] { return MainScreen::menuState == State::Presentation && MainScreen::CoverIsAway(); }));
    Frames(1);
    EXPECT_FALSE(Shown("FullScreen")) << "over the first presentation at " << Where();
}

TEST_P(OfferedOnShapes, AReturningPlayersScreensKeepItClearOfEverything) {
    // Stored before the launch that uses it: a female player with a progress of 2, which leads to
    // the scenario selection after the welcome screen.
    StoreProfile(2, 2);
    LaunchToWelcome();
    LanguageManager::gameLanguage = std::get<1>(GetParam());
    ASSERT_TRUE(Menu().showNewMessage);
    ExpectClear("notice", Where());
    Click("NEXT");
    Click("NEXT");
    ASSERT_EQ(MainScreen::menuState, State::Select);
    ExpectClear("scenario selection", Where());
    Click("ScenarioB");
    Click("NEXT");
    ASSERT_TRUE(RunUntil([] { return MainScreen::menuState == State::Presentation && MainScreen::CoverIsAway(); }));
    Frames(1);
    EXPECT_FALSE(Shown("FullScreen")) << "over the second presentation at " << Where();
}

INSTANTIATE_TEST_SUITE_P(Shapes, OfferedOnShapes,
                         ::testing::Combine(::testing::Values(Shape{960, 720}, Shape{1280, 800}, Shape{1280, 720},
                                                              Shape{1680, 720}, Shape{640, 360}),
                                            ::testing::Values(Language::EN, Language::IT)),
                         [](const auto& info) {
                             // Test names may hold only letters, digits and underscores, so this
                             // gives 960x720_IT where Where() puts a space.
                             return Name(std::get<0>(info.param)) +
                                    (std::get<1>(info.param) == Language::IT ? "_IT" : "_EN");
                         });

TEST_F(Offered, TheTurnScreenOffersItSoAPhoneCanGoFullScreenAndLandscape) {
    LaunchToWelcome();
    // All four are narrower than 4:3, from 360 / 640 = 0.56 up to the square at 1, so each must
    // bring the turn screen.
    for (const Shape s : {Shape{360, 640}, Shape{500, 870}, Shape{600, 1000}, Shape{1000, 1000}}) {
        engine::Input::SetScreen(s.width, s.height, 0.0f);
        Frames(2);
        ASSERT_TRUE(Shown("TurnDevice")) << Name(s);
        ExpectClear("turn screen", Name(s));
    }
}

TEST_F(Offered, HiddenUnderTheCoverAndTheTermsWindow) {
    // Launch rather than LaunchToWelcome, because the cover must still be up for the first checks.
    Launch();
    Frames(1);
    ASSERT_FALSE(MainScreen::CoverIsAway());
    EXPECT_FALSE(Shown("FullScreen"));
    EXPECT_FALSE(FullScreenRequest::Armed().has_value());
    ASSERT_TRUE(RunUntil([] { return MainScreen::menuState == State::First && MainScreen::CoverIsAway(); }));
    Frames(1);
    EXPECT_TRUE(Shown("FullScreen"));
    Click("Terms");
    ASSERT_TRUE(MainScreen::showTerms);
    Frames(1);
    EXPECT_FALSE(Shown("FullScreen"));
    EXPECT_FALSE(FullScreenRequest::Armed().has_value()) << "a tap on the terms must not go full screen";
    Click("CLOSE");
    Frames(1);
    EXPECT_TRUE(Shown("FullScreen"));
}

TEST_F(Offered, ATapOnItChangesNothingInTheMenu) {
    LaunchToWelcome();
    const auto control = engine::GUI::FindNamedRect("FullScreen");
    ASSERT_TRUE(control.has_value());
    // The whole list of log types is compared, so a line added by the tap would show even if the
    // screen stayed the same.
    const auto before = LoggedTypes();
    Click("FullScreen");
    Frames(5);
    EXPECT_EQ(MainScreen::menuState, State::First);
    EXPECT_FALSE(MainScreen::showTerms);
    EXPECT_EQ(LoggedTypes(), before);
}

class NotOffered : public MenuFixture {};

TEST_F(NotOffered, TheDesktopNeverShowsTheControl) {
    ASSERT_FALSE(FullScreenRequest::Offered());
    LaunchToWelcome();
    Frames(1);
    EXPECT_FALSE(Shown("FullScreen"));
    EXPECT_FALSE(FullScreenRequest::Armed().has_value());
    // A portrait size brings the turn screen, where an offered control would be drawn, so its
    // absence is checked there as well.
    engine::Input::SetScreen(500, 870, 0.0f);
    Frames(2);
    EXPECT_FALSE(Shown("FullScreen"));
}

} // namespace
