// The menu's state table on the running game: start-up under the cover, the
// one-time notice, the welcome screen's ways on, the information page, the
// terms window and the back key.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MenuFixture.h"
#include "app/altuvo/App.h"
#include "engine/platform/Platform.h"
#include "engine/core/Loop.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/gui/GUI.h"
#include "engine/prefs/Prefs.h"
#include "profile/ProfileManager.h"

using State = MainScreen::MenuState;
using Types = std::vector<std::string>;

namespace {

class MenuFlow : public MenuFixture {};

TEST_F(MenuFlow, FirstRunCoversTheScreenForTwoSecondsThenFadesToTheWelcomeScreen) {
    Launch();
    Frames(1);
    EXPECT_EQ(engine::SceneManager::ActiveName(), "Empty");   // the first scene gave way after its first frame
    Seconds(1.9);
    EXPECT_EQ(MainScreen::menuState, State::Profile);
    EXPECT_FLOAT_EQ(MainScreen::inOut.GetValue(), 1.0f);
    EXPECT_FALSE(MainScreen::allowInteraction);
    EXPECT_FALSE(Shown("NEXT"));   // nothing but the cover

    Seconds(0.2);
    EXPECT_EQ(MainScreen::menuState, State::First);
    EXPECT_TRUE(MainScreen::inOut.IsFading());
    Seconds(1.0);
    EXPECT_TRUE(MainScreen::CoverIsAway());
    EXPECT_FALSE(Menu().showNewMessage);   // no profile yet, so no notice
    for (const char* name : {"NEXT", "Info", "Terms"}) EXPECT_TRUE(Shown(name)) << name;
    EXPECT_EQ(LoggedTypes(), Types{"START"});
}

TEST_F(MenuFlow, TheNoticeAppearsAtMostOncePerInstallation) {
    struct Case {
        const char* what;
        bool profileBeforeFirstStart;
        bool noticeOnFirstStart;
    } cases[] = {
        {"a returning player sees it on the first start only", true, true},
        {"a new player never sees it, not even with a profile made since", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine::Prefs::DeleteAll();
        ASSERT_TRUE(engine::Prefs::Save());
        if (c.profileBeforeFirstStart) StoreProfile(1, 0);
        LaunchToWelcome();
        EXPECT_EQ(Menu().showNewMessage, c.noticeOnFirstStart);
        if (c.noticeOnFirstStart) {
            // Closed while the notice is still on screen: it counts as read.
            EXPECT_TRUE(Shown("NEXT"));
            EXPECT_FALSE(Shown("Info"));
        }
        if (!c.profileBeforeFirstStart) StoreProfile(2, 0);

        Relaunch();
        ASSERT_TRUE(RunUntil([] { return MainScreen::menuState == State::First; }));
        EXPECT_FALSE(Menu().showNewMessage);
        EndRun();
    }
}

TEST_F(MenuFlow, NextOnTheNoticeLeadsToTheWelcomeScreen) {
    StoreProfile(1, 0);
    LaunchToWelcome();
    ASSERT_TRUE(Menu().showNewMessage);
    Click("NEXT");
    EXPECT_FALSE(Menu().showNewMessage);
    EXPECT_FALSE(Menu().firstPressed);   // the welcome screen's NEXT is still to come
    EXPECT_TRUE(Shown("Info"));
    EXPECT_EQ(MainScreen::menuState, State::First);
}

TEST_F(MenuFlow, WelcomeNextGoesWhereTheProgressLeads) {
    struct Case {
        const char* what;
        int gender, levelSolved;
        State state;          // once everything has settled
        const char* scene;
    } cases[] = {
        {"no profile: the questionnaire", -1, 0, State::Profile, "Empty"},
        {"nothing passed: scenario A", 1, 0, State::Presentation, "Altuvo_Male"},
        {"scenario A passed: scenario B", 2, 1, State::Presentation, "Altuvo_Female_Alt"},
        {"both passed: the selection", 1, 2, State::Select, "Empty"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine::Prefs::DeleteAll();
        engine::Prefs::SetInt("NewMessageReaded", 1);
        ASSERT_TRUE(engine::Prefs::Save());
        if (c.gender != -1) StoreProfile(c.gender, c.levelSolved);
        LaunchToWelcome();
        Click("NEXT");
        Seconds(3.5);   // cover in, background load, the pause after it, cover out
        EXPECT_EQ(MainScreen::menuState, c.state);
        EXPECT_EQ(engine::SceneManager::ActiveName(), c.scene);
        EXPECT_TRUE(MainScreen::CoverIsAway());
        if (c.state == State::Presentation) {
            EXPECT_TRUE(Menu().differenceSetted);
        }
        EndRun();
    }
}

TEST_F(MenuFlow, InformationPageAndTermsWindowLogTheirVisits) {
    LaunchToWelcome();
    Click("Info");
    EXPECT_EQ(MainScreen::menuState, State::Info);
    for (const char* name : {"Page", "Feedback", "CLOSE"}) EXPECT_TRUE(Shown(name)) << name;
    EXPECT_FALSE(Shown("Info"));
    // No outside links are set: the presses open nothing but are logged.
    Click("Page");
    Click("Feedback");
    Click("Feedback");   // no guard against repeats on this page
    Click("CLOSE");
    EXPECT_EQ(MainScreen::menuState, State::First);

    Click("Terms");
    EXPECT_TRUE(MainScreen::showTerms);
    EXPECT_FALSE(Shown("Info"));   // the welcome screen's buttons wait under the window
    EXPECT_FALSE(Shown("NEXT"));
    Click("CLOSE");
    EXPECT_FALSE(MainScreen::showTerms);
    EXPECT_TRUE(Shown("NEXT"));
    EXPECT_EQ(LoggedTypes(), (Types{"START", "INFO", "FB_PAGE", "SEND_FEEDBACK", "SEND_FEEDBACK", "OPEN_TERMS",
                                    "CLOSE_TERMS"}));
}

TEST_F(MenuFlow, TermsTextScrollsWithTheFingerBetweenTopAndEnd) {
    LaunchToWelcome();
    Click("Terms");
    const float h = engine::GUI::ScreenHeight();
    const float visible = 0.79f * (1.35f * h / 1.58f);
    ASSERT_GT(Menu().maxHeight, visible);   // the text is longer than its window

    Command("drag 640 500 0 -300 0.5", 40);   // finger up: the text moves up
    const float scrolled = Menu().scrollPosition.y;
    EXPECT_GT(scrolled, 0.0f);
    for (int i = 0; i < 12; ++i) Command("drag 640 600 0 -500 0.2", 16);
    EXPECT_FLOAT_EQ(Menu().scrollPosition.y, Menu().maxHeight - visible);   // the end meets the bottom
    for (int i = 0; i < 12; ++i) Command("drag 640 100 0 500 0.2", 16);
    EXPECT_FLOAT_EQ(Menu().scrollPosition.y, 0.0f);

    Command("drag 640 500 0 -300 0.5", 40);
    Back();   // closes the window and forgets the offset
    EXPECT_FALSE(MainScreen::showTerms);
    EXPECT_EQ(Menu().scrollPosition.y, 0.0f);
}

TEST_F(MenuFlow, BackKeyLeadsBackToTheWelcomeScreenFromEveryScreen) {
    struct Case {
        const char* what;
        int gender, levelSolved;
        std::vector<std::string> clicks;   // from the welcome screen
        State before;
        const char* sceneBefore;
        Types logged;                      // after START and what the clicks log
    } cases[] = {
        {"information page", -1, 0, {"Info"}, State::Info, "Empty", {"INFO"}},
        {"questionnaire, answers forgotten", -1, 0, {"NEXT", "Female"}, State::Profile, "Empty", {}},
        {"selection, scenario A preselected again", 1, 2, {"NEXT", "ScenarioB"}, State::Select, "Empty", {}},
        {"game scene", 1, 0, {"NEXT"}, State::Presentation, "Altuvo_Male", {"BACK"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine::Prefs::DeleteAll();
        engine::Prefs::SetInt("NewMessageReaded", 1);
        ASSERT_TRUE(engine::Prefs::Save());
        if (c.gender != -1) StoreProfile(c.gender, c.levelSolved);
        LaunchToWelcome();
        for (const std::string& name : c.clicks) {
            Click(name);
            Seconds(3.5);
        }
        ASSERT_EQ(MainScreen::menuState, c.before);
        ASSERT_EQ(engine::SceneManager::ActiveName(), c.sceneBefore);
        if (c.before == State::Profile) {
            ASSERT_EQ(Menu().genderActivated, 2);
        }
        if (c.before == State::Select) {
            ASSERT_EQ(Menu().scenarioActivated, 1);
        }

        Back();
        Seconds(2.5);
        EXPECT_EQ(MainScreen::menuState, State::First);
        EXPECT_EQ(engine::SceneManager::ActiveName(), "Empty");
        EXPECT_TRUE(MainScreen::CoverIsAway());
        EXPECT_TRUE(Menu().allowEscPress);
        EXPECT_FALSE(Menu().isKilled);
        EXPECT_FALSE(engine::Loop::quitRequested);
        EXPECT_EQ(Menu().genderActivated, 0);
        EXPECT_EQ(Menu().scenarioActivated, 0);
        EXPECT_FALSE(Menu().firstPressed);
        EXPECT_FALSE(Menu().differenceSetted);
        Types expected{"START"};
        expected.insert(expected.end(), c.logged.begin(), c.logged.end());
        EXPECT_EQ(LoggedTypes(), expected);
        // NEXT works again in the new visit.
        Click("NEXT");
        EXPECT_TRUE(Menu().firstPressed);
        EndRun();
    }
}

TEST_F(MenuFlow, BackOnTheWelcomeScreenClosesTheTermsFirstThenQuits) {
    LaunchToWelcome();
    Click("Terms");
    Back();
    EXPECT_FALSE(MainScreen::showTerms);
    EXPECT_FALSE(Menu().isKilled);
    Seconds(1.5);
    EXPECT_FALSE(engine::Loop::quitRequested);

    Back();
    EXPECT_TRUE(Menu().isKilled);
    EXPECT_EQ(LoggedTypes(), (Types{"START", "OPEN_TERMS", "CLOSE_TERMS", "END"}));
    EXPECT_EQ(ProfileManager::sessionId, "");
    Seconds(0.8);
    EXPECT_FALSE(engine::Loop::quitRequested);
    Seconds(0.2);
    EXPECT_TRUE(engine::Loop::quitRequested);
    Back();   // a second quit is not started
    EXPECT_EQ(Logged("END"), 1);
}

TEST_F(MenuFlow, BackKeyIsIgnoredWhileTheCoverIsOnOrFading) {
    Launch();
    struct Case {
        const char* what;
        double at;   // seconds after the start
    } cases[] = {{"under the start-up cover", 1.0}, {"while it fades out", 2.5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Seconds(c.at - engine::Time::time);
        Back();
        EXPECT_FALSE(Menu().isKilled);
    }
    Seconds(1.0);
    ASSERT_TRUE(MainScreen::CoverIsAway());
    Back();
    EXPECT_TRUE(Menu().isKilled);   // now it is listened to

    // A game scene: Escape during the cover's fade after the load does nothing.
    EndRun();
    StoreProfile(1, 0);
    LaunchToWelcome();
    Click("NEXT");
    ASSERT_TRUE(RunUntil([] { return engine::SceneManager::ActiveName() == "Altuvo_Male"; }));
    Frames(20);
    ASSERT_TRUE(MainScreen::inOut.IsFading());
    Back();
    Seconds(1.2);
    EXPECT_EQ(engine::SceneManager::ActiveName(), "Altuvo_Male");
    EXPECT_EQ(Logged("BACK"), 0);
}

TEST_F(MenuFlow, ADevelopmentStartIntoAGameSceneKeepsTheMenuOutOfTheWay) {
    // The app's own development start (--scene) against a plain load of the
    // same scene: only the first lets the player pose at once, and in
    // neither does the menu put a screen of its own over the game.
    struct Case {
        const char* what;
        bool development;
    } cases[] = {{"a development start", true}, {"the scene loaded in a normal run", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.development) {
            ASSERT_TRUE(App::StartScenes("Altuvo_Male"));
        } else {
            engine::SceneManager::LoadScene("Start");
            engine::Loop::Step(0.0f);
            engine::SceneManager::LoadScene("Altuvo_Male");
        }
        Seconds(3.5);
        EXPECT_EQ(engine::SceneManager::ActiveName(), "Altuvo_Male");
        EXPECT_EQ(MainScreen::menuState, State::Presentation);
        EXPECT_EQ(MainScreen::allowInteraction, c.development);
        EXPECT_TRUE(MainScreen::CoverIsAway());
        EXPECT_FALSE(Shown("NEXT"));   // neither a presentation nor a menu screen
        EXPECT_FALSE(Shown("Info"));
        EndRun();
        engine::Platform::isEditor = false;
    }
    // A scene that does not exist is refused.
    EXPECT_FALSE(App::StartScenes("NoSuchScene"));
    engine::Platform::isEditor = false;
}

} // namespace
