// The presentation screens over a loaded game scene and the help messages of
// the first scenario: when NEXT appears, what it hands over, and the help's
// states through pose changes, a crash and a return to the welcome screen.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "MenuFixture.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/gui/GUI.h"
#include "game/BeltManager.h"
#include "game/GameManager.h"
#include "game/RagdollManager.h"
#include "profile/ProfileManager.h"

using State = MainScreen::MenuState;
using Directions = Utility::Fader::Directions;

namespace {

class Presentation : public MenuFixture {
protected:
    // A player with this progress, in the game scene the welcome screen's
    // NEXT leads to, its presentation up and the cover gone.
    void EnterGame(int levelSolved, bool chooseScenarioB = false) {
        StoreProfile(1, levelSolved);
        LaunchToWelcome();
        if (Menu().showNewMessage) Click("NEXT");
        Click("NEXT");
        if (chooseScenarioB) {
            Click("ScenarioB");
            Click("NEXT");
        }
        ASSERT_TRUE(RunUntil([] { return MainScreen::menuState == State::Presentation; }));
    }
    static void StillPose() {
        RagdollManager::backAlpha = 0.0f;
        RagdollManager::handsAlpha = glm::vec2(0.0f);
        RagdollManager::feetAlpha = 0.0f;
        BeltManager::alpha = 0.0f;
    }
};

TEST_F(Presentation, FirstScenarioNextHandsControlToThePlayer) {
    EnterGame(0);
    ASSERT_TRUE(RunUntil([] { return MainScreen::CoverIsAway(); }));
    Frames(1);
    EXPECT_TRUE(GameManager::firstGameVersion);
    EXPECT_FALSE(MainScreen::allowInteraction);
    ASSERT_TRUE(Shown("NEXT"));
    Click("NEXT");
    EXPECT_TRUE(MainScreen::allowInteraction);
    EXPECT_TRUE(MainScreen::presScreenShowed);
    EXPECT_FALSE(Shown("NEXT"));
    EXPECT_EQ(Logged("GAME"), 1);
    EXPECT_EQ(LoggedTypes().back(), "GAME");
}

TEST_F(Presentation, SecondScenarioNextShowsAfterSevenSecondsCountedPerGuiPass) {
    EnterGame(1);
    ASSERT_FALSE(GameManager::firstGameVersion);
    // The screen counts the frame time once per GUI pass, so it reaches 7
    // after 7 / passesPerFrame seconds of play.
    ASSERT_TRUE(RunUntil([this] { return Menu().presentationSecondTime > 0.0f; }));
    constexpr int passes = engine::GUI::passesPerFrame;
    EXPECT_NEAR(Menu().presentationSecondTime, passes * dt, 1e-6f);
    const int framesToSeven = static_cast<int>(MainScreen::secondNextDelay / (passes * dt));   // 140 at 60 frames a second
    Frames(framesToSeven - 2);
    EXPECT_NEAR(Menu().presentationSecondTime, (framesToSeven - 1) * passes * dt, 1e-4f);
    EXPECT_FALSE(Shown("NEXT"));
    Frames(2);
    EXPECT_TRUE(Shown("NEXT"));
    EXPECT_LT(MainScreen::SecondNextOpacity(Menu().presentationSecondTime, ProfileManager::levelSolved), 0.1f);

    Click("NEXT");
    EXPECT_TRUE(MainScreen::allowInteraction);
    EXPECT_TRUE(MainScreen::presScreenSecondShowed);
    EXPECT_EQ(Logged("GAME"), 1);
    Seconds(3.0);
    EXPECT_EQ(Menu().helpMessages, 0);   // no help in the second scenario
}

TEST_F(Presentation, SecondScenarioNextIsThereAtOnceForAPlayerWhoPassedBoth) {
    EnterGame(2, true);
    EXPECT_EQ(engine::SceneManager::ActiveName(), "Altuvo_Male_Alt");
    Frames(1);
    EXPECT_TRUE(Shown("NEXT"));
    EXPECT_LT(Menu().presentationSecondTime, 1.0f);
}

TEST_F(Presentation, HelpMessagesFollowThePoseAndGoAwayWithTheCrash) {
    StillPose();
    EnterGame(0);
    ASSERT_TRUE(RunUntil([] { return MainScreen::CoverIsAway(); }));
    Frames(1);
    Click("NEXT");

    struct Step {
        const char* what;
        std::function<void()> action;
        double seconds;   // played after the action
        int helpMessages;
        float faderValue;   // of the help box, -1 when it is moving
    } steps[] = {
        {"nothing before 1.5 s", [] {}, 1.3, 0, 1.0f},
        {"the first message fades in", [] {}, 0.3, 1, -1.0f},
        {"and stays", [] {}, 4.0, 1, 1.0f},
        {"a change of exactly 0.1 is not enough", [] { RagdollManager::backAlpha = 0.1f; }, 3.0, 1, 1.0f},
        {"a larger change fades it out", [] { BeltManager::alpha = 0.01f; }, 0.3, 1, -1.0f},
        {"the second message comes 2 s later", [] {}, 1.9, 2, -1.0f},
        {"it stays 5 s", [] {}, 4.5, 2, 1.0f},
        {"then fades out for good", [] {}, 1.5, 2, 0.0f},
        {"a crash ends the help at once when no box shows", [] { GameManager::inCrash = true; }, 0.1, 3, 0.0f},
        {"nothing returns", [] { GameManager::inCrash = false; RagdollManager::backAlpha = 0.9f; }, 10.0, 3, 0.0f},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.action();
        Seconds(s.seconds);
        EXPECT_EQ(Menu().helpMessages, s.helpMessages);
        if (s.faderValue < 0.0f) EXPECT_TRUE(Menu().helpMessageFader.IsFading());
        else EXPECT_FLOAT_EQ(Menu().helpMessageFader.GetValue(), s.faderValue);
    }
}

TEST_F(Presentation, ACrashTakesAwayTheHelpShownOrToCome) {
    struct Case {
        const char* what;
        double crashAfterNext;
        int helpAfterCrash;   // 3 s later
    } cases[] = {
        {"before the first message: none ever comes", 1.0, 0},
        {"while the first shows: it fades and the help ends", 3.0, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StillPose();
        EnterGame(0);
        ASSERT_TRUE(RunUntil([] { return MainScreen::CoverIsAway(); }));
        Frames(1);
        Click("NEXT");
        Seconds(c.crashAfterNext);
        GameManager::inCrash = true;
        Frames(1);
        EXPECT_TRUE(Menu().hided);
        Seconds(1.0);
        EXPECT_EQ(Menu().helpMessages, c.helpAfterCrash == 3 ? 1 : 0);   // a visible box takes 2 s to go
        Seconds(2.0);
        EXPECT_EQ(Menu().helpMessages, c.helpAfterCrash);
        // A box that showed has faded out; one that never showed was never started.
        EXPECT_FLOAT_EQ(Menu().helpMessageFader.GetValue(), c.helpAfterCrash == 3 ? 0.0f : 1.0f);
        EXPECT_FALSE(Menu().helpMessageFader.IsFading());
        GameManager::inCrash = false;
        Seconds(8.0);
        EXPECT_EQ(Menu().helpMessages, c.helpAfterCrash);
        EndRun();
    }
}

TEST_F(Presentation, HelpPendingFromOneVisitDoesNotFireIntoTheNext) {
    StillPose();
    EnterGame(0);
    ASSERT_TRUE(RunUntil([] { return MainScreen::CoverIsAway(); }));
    Frames(1);
    Click("NEXT");
    Seconds(2.0);
    ASSERT_EQ(Menu().helpMessages, 1);
    RagdollManager::backAlpha = 0.5f;   // the second message is on its way, and a third step after it
    Seconds(2.5);
    ASSERT_EQ(Menu().helpMessages, 2);

    Back();   // the way to the welcome screen and straight back into the game
    ASSERT_TRUE(RunUntil([] { return MainScreen::menuState == State::First && MainScreen::CoverIsAway(); }));
    Frames(1);
    Click("NEXT");
    ASSERT_TRUE(RunUntil([] { return MainScreen::menuState == State::Presentation; }));
    EXPECT_FALSE(MainScreen::presScreenShowed);
    Seconds(6.0);
    EXPECT_EQ(Menu().helpMessages, 0);   // nothing until this visit's NEXT
    EXPECT_FALSE(Menu().helpMessageFader.IsFading());
    Click("NEXT");
    Seconds(2.0);
    EXPECT_EQ(Menu().helpMessages, 1);
}

TEST_F(Presentation, TheFirstMessageRingsTheChime) {
    StillPose();
    EnterGame(0);
    ASSERT_TRUE(RunUntil([] { return MainScreen::CoverIsAway(); }));
    Frames(1);
    Click("NEXT");
    ASSERT_NE(Menu().audioSource, nullptr);
    Seconds(1.3);
    EXPECT_FALSE(Menu().audioSource->IsPlaying());
    Seconds(0.3);
    EXPECT_TRUE(Menu().audioSource->IsPlaying());
}

} // namespace
