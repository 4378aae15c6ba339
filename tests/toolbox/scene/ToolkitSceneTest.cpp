// The "Toolkit" content scene played headless through the real loop: the
// retained menu with its two panels and pop-up, the back key walking the
// history, the safe-area frame, the fade with its volume ramp to the second
// scene and back, and the pause on focus loss.
#include <filesystem>
#include <fstream>

#include "engine/audio/AudioListener.h"
#include "engine/core/Time.h"
#include "engine/gui/GuiService.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInput.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UI.h"
#include "tests/support/GameSceneTest.h"
#include "toolbox/presentation/Menu.h"
#include "toolbox/presentation/MenuManager.h"
#include "toolbox/presentation/PauseManager.h"
#include "toolbox/presentation/SceneLoader.h"

using ostrane::toolbox::PauseManager;
using ostrane::uisystem::Menu;
using ostrane::uisystem::MenuManager;

namespace {

struct ToolkitScene : GameSceneTest {
    engine::ScriptedInput script;

    void SetUp() override {
        GameSceneTest::SetUp();
        engine::Input::SetScreen(600, 1000, 0);
        engine::Input::safeInsets = {0, 60, 0, 40};
        engine::GuiService::ConnectScript(script);
        script.unscaledClock = true;
        engine::Loop::AddService(&script);
        engine::SceneManager::LoadScene("Start");
        Frames(1);
        engine::SceneManager::LoadScene("Toolkit");
        Frames(1);
    }
    void TearDown() override {
        engine::Loop::RemoveService(&script);
        GameSceneTest::TearDown();
    }
    // Runs one script command 0.1 s of real time from now, then plays on.
    void Play(const std::string& command, float seconds) {
        script.Load("at " + std::to_string(engine::Time::realtimeSinceStartup + 0.1) + " " + command + "\n");
        Seconds(seconds);
    }
    static MenuManager* Manager() { return Find("Canvas")->GetComponent<MenuManager>(); }
    static Menu* Panel(const char* name) { return Find(name)->GetComponent<Menu>(); }
};

} // namespace

TEST_F(ToolkitScene, MenuPanelsPopUpAndBackKeyWalkTheHistory) {
    Seconds(1.0f);
    MenuManager* m = Manager();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->currentMenu(), Panel("MainPanel"));
    EXPECT_FALSE(Find("OptionsPanel")->ActiveSelf());

    Play("click @Options", 1.0f);
    EXPECT_EQ(m->currentMenu(), Panel("OptionsPanel"));
    EXPECT_FALSE(Find("MainPanel")->ActiveSelf());   // closed by its animation's acknowledgement
    EXPECT_EQ(m->menuHistory.size(), 1u);

    Play("key escape", 1.0f);                // the Back button's click: ShowPreviousMenu
    EXPECT_EQ(m->currentMenu(), Panel("MainPanel"));
    EXPECT_TRUE(m->menuHistory.empty());
    EXPECT_FALSE(Find("OptionsPanel")->ActiveSelf());

    Play("click @About", 1.0f);
    EXPECT_EQ(m->popupMenu(), Panel("AboutPopup"));
    EXPECT_TRUE(Find("MainPanel")->ActiveSelf());    // the pop-up lies over the current panel
    const auto hits = engine::UI::Raycast({300, 500});
    ASSERT_FALSE(hits.empty());
    EXPECT_TRUE(hits.front()->IsChildOf(Find("AboutPopup")) || hits.front() == Find("AboutPopup"));

    Play("key escape", 1.0f);                // the pop-up's Close first
    EXPECT_EQ(m->popupMenu(), nullptr);
    EXPECT_FALSE(Find("AboutPopup")->ActiveSelf());
    EXPECT_EQ(m->currentMenu(), Panel("MainPanel"));
    EXPECT_EQ(engine::SceneManager::ActiveName(), "Toolkit");   // the game's menu left the key alone
}

TEST_F(ToolkitScene, SafeAreaFrameFitsThePhoneShapedWindow) {
    Seconds(0.2f);
    auto* frame = Find("SafeArea")->GetComponent<engine::RectTransform>();
    EXPECT_NEAR(frame->anchorMin.y, 0.04f, 1e-5f);
    EXPECT_NEAR(frame->anchorMax.y, 0.94f, 1e-5f);
    EXPECT_NEAR(frame->screenRect.y, 60.0f, 0.5f);
    EXPECT_NEAR(frame->screenRect.height, 900.0f, 0.5f);
    EXPECT_NEAR(frame->screenRect.width, 600.0f, 0.5f);
}

TEST_F(ToolkitScene, FocusLossPausesAndRestoresTimeScaleAndVolume) {
    Seconds(1.0f);
    Play("focus lost", 0.6f);
    EXPECT_TRUE(PauseManager::inPause());
    EXPECT_TRUE(PauseManager::automaticPause);
    EXPECT_EQ(engine::Time::timeScale, 0.0f);
    EXPECT_TRUE(engine::AudioListener::pause);
    EXPECT_TRUE(Find("PausePanel")->ActiveSelf());
    EXPECT_GT(Find("PausePanel")->GetComponent<engine::CanvasGroup>()->alpha, 0.9f);   // animated on real time
    Play("focus gained", 1.0f);
    EXPECT_FALSE(PauseManager::inPause());
    EXPECT_EQ(engine::Time::timeScale, 1.0f);
    EXPECT_FALSE(engine::AudioListener::pause);
    EXPECT_FALSE(Find("PausePanel")->ActiveSelf());
}

TEST_F(ToolkitScene, FadeWithVolumeRampToTheStageAndBack) {
    Seconds(1.0f);
    EXPECT_FLOAT_EQ(engine::AudioListener::volume, 1.0f);
    Play("click @Stage", 0.35f);
    EXPECT_EQ(engine::SceneManager::ActiveName(), "Toolkit");
    EXPECT_LT(engine::AudioListener::volume, 0.7f);   // going down with the fade
    EXPECT_GT(Find("Fade")->GetComponent<engine::CanvasGroup>()->alpha, 0.3f);
    Seconds(0.3f);
    EXPECT_EQ(engine::SceneManager::ActiveName(), "ToolkitStage");
    Seconds(1.0f);
    EXPECT_FLOAT_EQ(engine::AudioListener::volume, 1.0f);   // the new scene's fade-in ramped it back
    EXPECT_EQ(ostrane::toolbox::SceneLoader::GetSceneNameByBuildIndex(ostrane::toolbox::SceneLoader::mainScene), "Toolkit");
    Play("key escape", 1.5f);                       // Return: the main scene
    EXPECT_EQ(engine::SceneManager::ActiveName(), "Toolkit");
}
