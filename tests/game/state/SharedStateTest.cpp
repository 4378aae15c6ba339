// Class-level state shared by the game scene and the menu. ctest runs every
// test in its own process, so each test sees the program-start values.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "game/GameManager.h"
#include "game/RagDollGUI.h"
#include "menu/MainScreen.h"

// Nothing in this test writes a shared value, because it checks the initial ones. A write placed
// before these checks would hide a wrong start value.
TEST(SharedStateTest, ProgramStartsInScenarioAWithTheCoverOnAndNothingAllowed) {
    EXPECT_TRUE(GameManager::firstGameVersion);
    EXPECT_FALSE(GameManager::inCrash);

    EXPECT_EQ(RagDollGUI::selected, RagDollGUI::SelectedPart::None);
    for (bool m : RagDollGUI::modified) EXPECT_FALSE(m);

    // Show puts the timer back to this same -0.05, so the first cover and every later one start
    // from the same point.
    EXPECT_FLOAT_EQ(MainScreen::timer, -0.05f);
    // The fader rests at 1 without running, so the cover stays fully on until Show or Hide starts
    // a fade. CoverOpacity is the eased reading of the same fader, and easing maps 1 to 1.
    EXPECT_EQ(MainScreen::inOut.GetValue(), 1.0f);
    EXPECT_FALSE(MainScreen::inOut.IsFading());
    EXPECT_FLOAT_EQ(MainScreen::CoverOpacity(), 1.0f);
    EXPECT_FALSE(MainScreen::allowInteraction);
    EXPECT_EQ(MainScreen::menuState, MainScreen::MenuState::Profile);
    EXPECT_EQ(MainScreen::instance, nullptr);
    EXPECT_FALSE(MainScreen::presScreenShowed);
    EXPECT_FALSE(MainScreen::presScreenSecondShowed);
    EXPECT_FALSE(MainScreen::showTerms);
}

TEST(SharedStateTest, EnumerationsKeepTheirValues) {
    using P = RagDollGUI::SelectedPart;
    EXPECT_EQ(static_cast<int>(P::None), 0);
    EXPECT_EQ(static_cast<int>(P::Head), 1);
    EXPECT_EQ(static_cast<int>(P::Hands), 2);
    EXPECT_EQ(static_cast<int>(P::Belt), 3);
    EXPECT_EQ(static_cast<int>(P::Feet), 4);
    // A SelectedPart cast to int is the index into modified. Feet is 4, so the array needs five
    // slots, with slot 0 belonging to None. A new part needs both a new number here and a larger
    // array.
    EXPECT_EQ(RagDollGUI::modified.size(), 5u) << "one entry per SelectedPart";
    using M = MainScreen::MenuState;
    EXPECT_EQ(static_cast<int>(M::Profile), 0);
    EXPECT_EQ(static_cast<int>(M::Presentation), 1);
    EXPECT_EQ(static_cast<int>(M::Select), 2);
    EXPECT_EQ(static_cast<int>(M::First), 3);
    EXPECT_EQ(static_cast<int>(M::Info), 4);
}

TEST(SharedStateTest, ScenarioFollowsTheAltSuffixOfTheSceneName) {
    // Only the _Alt ending turns the flag off. The menu's scene Empty therefore yields true, just
    // like a normal game scene, so the flag cannot tell whether a game is running.
    struct Case {
        const char* scene;
        bool firstGameVersion;
    } cases[] = {
        {"Altuvo_Male", true},      {"Altuvo_Female", true},
        {"Altuvo_Male_Alt", false}, {"Altuvo_Female_Alt", false},
        {"Empty", true},            {"", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GameManager::IsFirstGameVersionScene(c.scene), c.firstGameVersion) << '"' << c.scene << '"';
}

TEST(SharedStateTest, ValuesSurviveSceneLoads) {
    // Each value set below differs from its program-start value. A reset during a scene load would
    // therefore show up in the checks that follow.
    engine::SceneManager::SetActive(std::make_unique<engine::Scene>("Altuvo_Female_Alt"));
    GameManager::firstGameVersion = GameManager::IsFirstGameVersionScene(engine::SceneManager::ActiveName());
    GameManager::inCrash = true;
    RagDollGUI::selected = RagDollGUI::SelectedPart::Belt;
    RagDollGUI::modified[static_cast<int>(RagDollGUI::SelectedPart::Feet)] = true;
    MainScreen::menuState = MainScreen::MenuState::Presentation;
    MainScreen::allowInteraction = true;
    MainScreen::presScreenSecondShowed = true;
    // Hide starts the fader at 1 and runs it down over one second, so the 0.25 s update leaves it
    // at 0.75 and still running. Stopping in mid-fade lets the test check both the value and the
    // running state.
    MainScreen::Hide();
    MainScreen::inOut.Update(0.25f);

    // Back to the menu's own scene: nothing resets the shared values; the
    // scenario flag keeps the last game scene's value until the next one starts.
    engine::SceneManager::SetActive(std::make_unique<engine::Scene>("Empty"));
    ASSERT_EQ(engine::SceneManager::ActiveName(), "Empty");
    // Computing the flag from Empty would give true, so false shows that SetActive leaves it
    // alone.
    EXPECT_FALSE(GameManager::firstGameVersion);
    EXPECT_TRUE(GameManager::inCrash);
    EXPECT_EQ(RagDollGUI::selected, RagDollGUI::SelectedPart::Belt);
    EXPECT_TRUE(RagDollGUI::modified[4]);
    EXPECT_EQ(MainScreen::menuState, MainScreen::MenuState::Presentation);
    EXPECT_TRUE(MainScreen::allowInteraction);
    EXPECT_TRUE(MainScreen::presScreenSecondShowed);
    EXPECT_NEAR(MainScreen::inOut.GetValue(), 0.75f, 1e-5f);
    EXPECT_TRUE(MainScreen::inOut.IsFading());

    // The flag follows the new scene only because the next line assigns it again. Code that starts
    // a game scene has to do the same.
    engine::SceneManager::SetActive(std::make_unique<engine::Scene>("Altuvo_Male"));
    GameManager::firstGameVersion = GameManager::IsFirstGameVersionScene(engine::SceneManager::ActiveName());
    EXPECT_TRUE(GameManager::firstGameVersion);
    engine::SceneManager::Reset();
}
