// Every menu screen at every landscape shape from 4:3 to 21:9, in both
// languages: nothing drawn past the screen's edges, no text out of its box,
// no texts over each other. Narrower windows get the turn-your-device
// screen, and the game waits behind it until the window is landscape again.
#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "MenuFixture.h"
#include "engine/core/Time.h"
#include "engine/gui/GUI.h"
#include "engine/input/Input.h"
#include "menu/LanguageManager.h"
#include "menu/ScreenShape.h"
#include "tests/support/LayoutCheck.h"

using State = MainScreen::MenuState;
using Language = LanguageManager::Language;

namespace {

struct Shape {
    int width, height;
};
std::string Name(const Shape& s) { return std::to_string(s.width) + "x" + std::to_string(s.height); }

// Six shapes times two languages give twelve runs of each test. SetUp sizes the window before any
// scene is loaded; the language follows through UseLanguage once the welcome screen is up, and the
// frame that ExpectLaidOut plays first draws the texts in it.
class MenuLayout : public MenuFixture, public ::testing::WithParamInterface<std::tuple<Shape, Language>> {
protected:
    void SetUp() override {
        MenuFixture::SetUp();
        const Shape s = std::get<0>(GetParam());
        engine::Input::SetScreen(s.width, s.height, 0.0f);
    }
    void UseLanguage() { LanguageManager::gameLanguage = std::get<1>(GetParam()); }
    void ExpectLaidOut(const char* screen) {
        Frames(1);
        // The terms line sits over the bottom bar; its image's lower part is
        // clear and may pass the edge.
        const auto problems = layout_check::Problems({"MenuGUI/Terms_EN", "MenuGUI/Terms"});
        EXPECT_TRUE(problems.empty()) << screen << " at " << Name(std::get<0>(GetParam())) << layout_check::Join(problems);
    }
};

TEST_P(MenuLayout, NewPlayerScreensFitTheWindow) {
    LaunchToWelcome();
    UseLanguage();
    ExpectLaidOut("welcome");
    // The terms window is a flag beside menuState, so CLOSE brings back the welcome screen and the
    // walk can go on to Info from there.
    Click("Terms");
    ASSERT_TRUE(MainScreen::showTerms);
    ExpectLaidOut("terms");
    Click("CLOSE");
    Click("Info");
    ASSERT_EQ(MainScreen::menuState, State::Info);
    ExpectLaidOut("information");
    Click("CLOSE");
    Click("NEXT");
    ASSERT_EQ(MainScreen::menuState, State::Profile);
    Click("Female");
    Click("Flights");
    Type("12");
    ExpectLaidOut("questionnaire");
    Click("NEXT");
    ASSERT_TRUE(RunUntil([] { return MainScreen::menuState == State::Presentation && MainScreen::CoverIsAway(); }));
    ExpectLaidOut("first presentation");
}

TEST_P(MenuLayout, ReturningPlayerScreensFitTheWindow) {
    // A progress of 2 leads from the welcome screen to the scenario selection, which this walk has
    // to pass; it must be stored before the launch.
    StoreProfile(1, 2);
    LaunchToWelcome();
    UseLanguage();
    ASSERT_TRUE(Menu().showNewMessage);
    ExpectLaidOut("notice");
    Click("NEXT");
    Click("NEXT");
    ASSERT_EQ(MainScreen::menuState, State::Select);
    ExpectLaidOut("scenario selection");
    Click("ScenarioB");
    Click("NEXT");
    ASSERT_TRUE(RunUntil([] { return MainScreen::menuState == State::Presentation && MainScreen::CoverIsAway(); }));
    ExpectLaidOut("second presentation");
}

INSTANTIATE_TEST_SUITE_P(Shapes, MenuLayout,
                         ::testing::Combine(::testing::Values(Shape{960, 720}, Shape{1024, 768}, Shape{1280, 800},
                                                              Shape{1280, 720}, Shape{2400, 1080}, Shape{1680, 720}),
                                            ::testing::Values(Language::EN, Language::IT)),
                         [](const auto& info) {
                             return Name(std::get<0>(info.param)) +
                                    (std::get<1>(info.param) == Language::IT ? "_IT" : "_EN");
                         });

TEST(ScreenShapeRule, LandscapeFromFourToThreeOn) {
    struct Case {
        float w, h;
        bool turn;
    };
    // The limit is a width / height of 4:3, about 1.333. 1200 / 1000 = 1.2 must turn, 960 / 720
    // meets the limit exactly, and 1024 / 770 = 1.3299 falls just short yet must pass, so the rule
    // needs a small tolerance. A window with a height of zero has no shape and must not ask for a
    // turn.
    for (const Case& c : {Case{600, 1000, true}, Case{1000, 1000, true}, Case{1200, 1000, true}, Case{960, 720, false},
                          Case{1024, 770, false}, Case{1680, 720, false}, Case{0, 0, false}, Case{1280, 0, false}})
        EXPECT_EQ(ScreenShape::NeedsTurn(c.w, c.h), c.turn) << c.w << "x" << c.h;
}

class TurnScreen : public MenuFixture {};

TEST_F(TurnScreen, APortraitWindowPausesTheGameUntilItIsLandscapeAgain) {
    LaunchToWelcome();
    // Taken while NEXT is still drawn: on the turn screen the name cannot be found, so the press
    // further down has to aim at these stored coordinates.
    const auto next = engine::GUI::FindNamedRect("NEXT");
    ASSERT_TRUE(next.has_value());
    for (const Shape s : {Shape{600, 1000}, Shape{500, 870}, Shape{1000, 1000}}) {
        engine::Input::SetScreen(s.width, s.height, 0.0f);
        Frames(2);
        EXPECT_TRUE(Shown("TurnDevice")) << Name(s);
        EXPECT_FALSE(Shown("NEXT")) << Name(s);
        const auto problems = layout_check::Problems();
        EXPECT_TRUE(problems.empty()) << Name(s) << layout_check::Join(problems);
    }
    // Time stands still and a press where NEXT was does nothing.
    const double before = engine::Time::time;
    // Five units in from the corner lands inside the old button. The press lasts one frame, and
    // the 30 frames after the release, half a second at 60 a second, would let a running clock or
    // a late reaction show.
    Command("press " + std::to_string(next->x + 5) + " " + std::to_string(next->y + 5), 1);
    Command("release", 30);
    EXPECT_EQ(engine::Time::time, before);
    EXPECT_EQ(MainScreen::menuState, State::First);

    // Landscape again: two frames are enough to move the clock past the value it was held at, and
    // the click on NEXT shows that the menu goes on from the screen where it stopped.
    engine::Input::SetScreen(1280, 720, 0.0f);
    Frames(2);
    EXPECT_FALSE(Shown("TurnDevice"));
    EXPECT_EQ(engine::Time::timeScale, 1.0f);
    EXPECT_GT(engine::Time::time, before);
    Click("NEXT");
    EXPECT_EQ(MainScreen::menuState, State::Profile);
}

} // namespace
