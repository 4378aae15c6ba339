// The questionnaire of a new player: the avatar choice, the flights entry as
// typed into the box, NEXT only for complete answers, and one stored profile
// however often NEXT is pressed.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "MenuFixture.h"
#include "engine/core/SceneManager.h"
#include "engine/gui/GUI.h"
#include "engine/input/TouchScreenKeyboard.h"
#include "profile/ProfileManager.h"

using State = MainScreen::MenuState;

namespace {

class Questionnaire : public MenuFixture {
protected:
    void SetUp() override {
        MenuFixture::SetUp();
        LaunchToWelcome();
        Click("NEXT");
        ASSERT_EQ(MainScreen::menuState, State::Profile);
        Frames(1);
    }
    void TypeFlights(const std::string& text) {
        Click("Flights");   // focus
        while (!Menu().flightInsert.empty()) Command("key backspace", 2);
        if (!text.empty()) Type(text);
        Frames(1);
    }
    float Width(const char* name) { return engine::GUI::FindNamedRect(name)->width; }
    int GameLoads() const {
        return static_cast<int>(std::count_if(loadedScenes.begin(), loadedScenes.end(),
                                              [](const std::string& s) { return s.rfind("Altuvo", 0) == 0; }));
    }
};

TEST_F(Questionnaire, TheChosenAvatarIsDrawnLargerAndTappingTheOtherSwitches) {
    const float unchosen = Width("Male");
    EXPECT_FLOAT_EQ(Width("Female"), unchosen);
    Click("Male");
    EXPECT_EQ(Menu().genderActivated, 1);
    EXPECT_NEAR(Width("Male"), unchosen / 0.93f, 0.01f);
    Click("Female");
    EXPECT_EQ(Menu().genderActivated, 2);
    EXPECT_FLOAT_EQ(Width("Male"), unchosen);
    EXPECT_NEAR(Width("Female"), unchosen / 0.93f, 0.01f);
}

TEST_F(Questionnaire, NextActsOnlyWithAnAvatarAndAValidFlightsEntry) {
    struct Case {
        const char* typed;
        bool avatar;
        const char* box;   // as the box shows it afterwards
        bool accepted;
    } cases[] = {
        {"12", false, "12", false},  {"", true, "", false},       {"731", true, "", false},
        {"-1", true, "", false},     {"12a", true, "", false},    {" 12 ", true, " 12 ", true},
        {"0", true, "0", true},      {"730", true, "730", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("typed \"") + c.typed + "\"" + (c.avatar ? " with an avatar" : ""));
        if (c.avatar) Click("Male");
        TypeFlights(c.typed);
        EXPECT_EQ(Menu().flightInsert, c.box);
        ASSERT_TRUE(Shown("NEXT"));   // drawn in either case, faint when inert
        Click("NEXT");
        EXPECT_EQ(Menu().profilePressed, c.accepted);
        if (c.accepted) {
            EXPECT_EQ(ProfileManager::flight, MainScreen::ParseFlight(c.typed).value());
            break;   // the scene load is under way
        }
        EXPECT_EQ(ProfileManager::gender, -1);
    }
}

TEST_F(Questionnaire, NextTwiceStoresTheProfileOnceAndLoadsOneScene) {
    Click("Male");
    Click("Female");
    TypeFlights("12");
    Click("NEXT");
    Click("NEXT");
    EXPECT_EQ(ProfileManager::gender, 2);
    EXPECT_EQ(ProfileManager::age, -1);
    EXPECT_EQ(ProfileManager::flight, 12);
    Seconds(4.0);
    EXPECT_EQ(engine::SceneManager::ActiveName(), "Altuvo_Female");
    EXPECT_EQ(GameLoads(), 1);
    EXPECT_EQ(MainScreen::menuState, State::Presentation);
}

TEST_F(Questionnaire, AnOutOfRangeEntryTypedWithTheTapOnNextCannotBeStored) {
    // The digit that makes the entry too large arrives in the same frame as
    // a quick tap (press and release) on NEXT, which is checked in the same
    // pass right after the box.
    Click("Male");
    TypeFlights("73");
    ASSERT_EQ(Menu().flight, 73);
    script.Load("at 0 text 1\nat 0 press @NEXT\nat 0 release");
    Frames(2);
    EXPECT_FALSE(Menu().profilePressed);
    EXPECT_EQ(Menu().flight, -1);
    EXPECT_EQ(Menu().flightInsert, "");
    EXPECT_EQ(ProfileManager::gender, -1);
    EXPECT_EQ(ProfileManager::flight, -1);

    // The same quick tap with a digit that keeps the entry valid does store it.
    TypeFlights("7");
    script.Load("at 0 text 3\nat 0 press @NEXT\nat 0 release");
    Frames(2);
    EXPECT_TRUE(Menu().profilePressed);
    EXPECT_EQ(ProfileManager::flight, 73);
}

TEST_F(Questionnaire, TheKeyboardsFinishedTextBecomesTheEntry) {
    engine::TouchScreenKeyboard::isSupported = true;
    Click("Male");
    Click("Flights");
    ASSERT_TRUE(Menu().keyBoard);
    ASSERT_TRUE(Menu().enteringFlight);
    EXPECT_EQ(Menu().keyBoard->type, engine::TouchScreenKeyboard::Type::NumberPad);
    Menu().keyBoard->text = "12";
    Frames(2);
    EXPECT_EQ(Menu().flightInsert, "");   // still typing
    Menu().keyBoard->status = engine::TouchScreenKeyboard::Status::Done;
    Frames(1);
    EXPECT_EQ(Menu().flight, 12);
    EXPECT_EQ(Menu().keyBoard, nullptr);
    EXPECT_FALSE(Menu().enteringFlight);
    engine::TouchScreenKeyboard::isSupported = false;
}

TEST_F(Questionnaire, AKeyboardClosedWithoutFinishingLeavesTheEntry) {
    engine::TouchScreenKeyboard::isSupported = true;
    Click("Flights");
    Menu().keyBoard->text = "5";
    Menu().keyBoard->status = engine::TouchScreenKeyboard::Status::Done;
    Frames(1);
    Click("Flights");
    Menu().keyBoard->text = "99";
    Menu().keyBoard->status = engine::TouchScreenKeyboard::Status::Canceled;
    Frames(2);
    EXPECT_EQ(Menu().flightInsert, "5");
    // A new press replaces the handle with a keyboard preset with the entry.
    Click("Flights");
    EXPECT_EQ(Menu().keyBoard->text, "5");
    EXPECT_TRUE(Menu().keyBoard->Active());
    engine::TouchScreenKeyboard::isSupported = false;
}

} // namespace
