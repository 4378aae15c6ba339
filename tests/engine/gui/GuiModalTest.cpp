// A full-screen overlay's modal depth: while it is set, only controls drawn
// at that depth or in front of it take presses.
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Loop.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/gui/GUI.h"
#include "engine/gui/GuiService.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInput.h"

using namespace engine;

namespace {

// Two buttons on the same rectangle: the overlay's, in front, and one of a
// screen drawn after it (which would otherwise take the press).
class Stacked : public Component {
public:
    int screenClicks = 0, overlayClicks = 0;
    void OnGUI() override {
        GUI::depth = -100;
        GUI::SetNextControlName("Overlay");
        if (GUI::Button({100, 100, 200, 80}, "overlay")) ++overlayClicks;
        GUI::depth = 0;
        GUI::SetNextControlName("Screen");
        if (GUI::Button({100, 100, 200, 80}, "screen")) ++screenClicks;
    }
};

TEST(GuiModal, OnlyControlsInFrontOfTheModalDepthReact) {
    struct Case {
        std::optional<int> modalDepth;
        int screen, overlay;
    };
    const Case cases[] = {{std::nullopt, 1, 0}, {-100, 0, 1}, {-200, 0, 0}, {0, 1, 0}};
    for (const Case& c : cases) {
        Input::Reset();
        GUI::Reset();
        ScriptedInput script;
        GuiService gui;
        SceneManager::SetActive(std::make_unique<Scene>("Test"));
        auto* panel = SceneManager::Active().CreateRoot("panel")->AddComponent<Stacked>();
        GuiService::ConnectScript(script);
        Loop::AddService(&script);
        Loop::AddService(&gui);
        GUI::modalDepth = c.modalDepth;
        script.Load("at 0.2 click @Overlay\n");
        for (int i = 0; i < 6; ++i) Loop::Step(0.1f);
        EXPECT_EQ(panel->screenClicks, c.screen) << c.modalDepth.value_or(999);
        EXPECT_EQ(panel->overlayClicks, c.overlay) << c.modalDepth.value_or(999);
        Loop::ClearServices();
        Loop::Shutdown();
    }
    GUI::Reset();
    EXPECT_FALSE(GUI::modalDepth.has_value());
}

} // namespace
