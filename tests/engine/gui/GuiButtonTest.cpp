// Buttons under real frames: the loop runs scripted input and the GUI
// service, and a component draws a named button in OnGUI.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GuiTestSupport.h"
#include "engine/core/Component.h"
#include "engine/core/Loop.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/gui/Event.h"
#include "engine/gui/GuiService.h"
#include "engine/input/ScriptedInput.h"

using namespace engine;

namespace {

// Draws one button and records what each GUI pass brought, so tests can check both the order of
// passes and the number of clicks.
class ButtonPanel : public Component {
public:
    Rect rect{100, 100, 200, 80};   // centre (200, 140)
    bool enabledForInput = true;
    int clicks = 0;
    std::vector<EventType> passes;   // event type of every OnGUI call
    void OnGUI() override {
        // Noted before the button runs, so the list holds the type as it arrived.
        passes.push_back(Event::current.type);
        GUI::enabled = enabledForInput;
        // Names the control drawn next, so this has to come before the button. Scripts aim at that
        // name with @OK.
        GUI::SetNextControlName("OK");
        if (GUI::Button(rect, "OK")) ++clicks;
    }
};

// Drives real frames with scripted input. The loop keeps pointers to script and gui, which are
// members of the fixture, so TearDown has to remove them before the fixture goes away.
struct GuiLoopTest : ::testing::Test {
    ScriptedInput script;
    GuiService gui;
    ButtonPanel* panel = nullptr;

    void SetUp() override {
        // Input and GUI state is global and would otherwise carry over from the test before.
        Input::Reset();
        GUI::Reset();
        SceneManager::SetActive(std::make_unique<Scene>("Test"));
        panel = SceneManager::Active().CreateRoot("panel")->AddComponent<ButtonPanel>();
        // Lets the script turn a control's name into a position on the screen.
        GuiService::ConnectScript(script);
        Loop::AddService(&script);
        Loop::AddService(&gui);
    }
    void TearDown() override {
        Loop::ClearServices();
        Loop::Shutdown();
    }
    // Script times are in seconds and each frame lasts 0.1, so 12 frames cover 1.2 seconds. The
    // frame count must reach past the last scripted event.
    void Run(const std::string& text, int frames) {
        script.Load(text);
        for (int i = 0; i < frames; ++i) Loop::Step(0.1f);
    }
};

} // namespace

TEST_F(GuiLoopTest, OnGuiRunsTheDocumentedNumberOfPassesPerFrame) {
    Loop::Step(0.1f);   // Start runs in this frame, OnGUI from its GUI phase on
    panel->passes.clear();
    Loop::Step(0.1f);
    ASSERT_EQ(static_cast<int>(panel->passes.size()), GUI::passesPerFrame);
    EXPECT_EQ(panel->passes.front(), EventType::Layout);
    EXPECT_EQ(panel->passes.back(), EventType::Repaint);
    Loop::Step(0.1f);
    // The list was not cleared in between, so it holds two frames' worth.
    EXPECT_EQ(static_cast<int>(panel->passes.size()), 2 * GUI::passesPerFrame);
}

TEST_F(GuiLoopTest, InputPassCarriesThisFramesTransition) {
    // The single frame here ends at 0.1, before the press. Each later frame then meets one event,
    // and the fourth meets none, hence Ignore.
    Run("at 0.2 press 10 10\nat 0.3 move 20 20\nat 0.4 release\n", 1);
    const EventType expected[] = {EventType::MouseDown, EventType::MouseDrag, EventType::MouseUp, EventType::Ignore};
    for (EventType e : expected) {
        panel->passes.clear();
        Loop::Step(0.1f);
        // The passes are Layout, input and Repaint, so index 1 is the input pass. The assertion
        // also guards that index.
        ASSERT_EQ(panel->passes.size(), 3u);
        EXPECT_EQ(panel->passes[1], e);
    }
}

TEST_F(GuiLoopTest, ClickScenarios) {
    struct Case {
        const char* what;
        const char* script;
        int clicks;
    };
    // A click needs both press and release inside. The button spans x 100 to 300 and y 100 to 180,
    // with the lower bounds included and the upper ones not, so (100, 100) hits and (300, 180)
    // misses.
    const Case cases[] = {
        {"click on the name", "at 0.2 click @OK\n", 1},
        {"press and release inside", "at 0.2 press 150 120\nat 0.5 move 250 170\nat 0.6 release\n", 1},
        {"drag within the button", "at 0.2 drag @OK 50 20 0.3\n", 1},
        {"released outside", "at 0.2 press 150 120\nat 0.4 move 500 500\nat 0.5 release\n", 0},
        {"pressed outside, released inside", "at 0.2 press 50 50\nat 0.3 move 150 120\nat 0.4 release\n", 0},
        {"right and bottom edges are outside", "at 0.2 press 300 180\nat 0.3 release\n", 0},
        {"left and top edges are inside", "at 0.2 press 100 100\nat 0.3 release\n", 1},
        {"two clicks", "at 0.2 click @OK\nat 0.5 click @OK\n", 2},
    };
    for (const Case& c : cases) {
        // Gives each case a new panel and clean input, so its clicks count from zero.
        SetUp();
        Run(c.script, 12);
        EXPECT_EQ(panel->clicks, c.clicks) << c.what;
        TearDown();
    }
}

TEST_F(GuiLoopTest, PressAndReleaseInOneFrameClicksOnce) {
    Loop::Step(0.1f);
    // Sends a press and a release in one poll, before the GUI has seen either. The flag is cleared
    // first, so this happens only once.
    struct SameFrame : FrameService {
        bool fire = false;
        void PollInput() override {
            if (!fire) return;
            fire = false;
            Input::MoveMouse({200, 140});
            Input::SetMouseButton(0, true);
            Input::SetMouseButton(0, false);
        }
    } feeder;
    Loop::AddService(&feeder);
    Loop::Step(0.1f);
    feeder.fire = true;
    Loop::Step(0.1f);
    // A frame has one input pass, which carries one transition, so the release needs a second
    // frame.
    Loop::Step(0.1f);
    // The feeder is a local variable, and the loop must not keep a pointer to it after the test
    // ends.
    Loop::RemoveService(&feeder);
    EXPECT_EQ(panel->clicks, 1);
}

TEST_F(GuiLoopTest, DisabledButtonDoesNotReact) {
    panel->enabledForInput = false;
    // Six frames run well past the click at 0.2, so a count of zero is not just a click still to
    // come.
    Run("at 0.2 click @OK\n", 6);
    EXPECT_EQ(panel->clicks, 0);
}

TEST_F(GuiLoopTest, NamedRectOfTheLastPassFollowsTheButton) {
    Loop::Step(0.1f);
    Loop::Step(0.1f);
    ASSERT_TRUE(GUI::FindNamedRect("OK").has_value());
    EXPECT_EQ(GUI::FindNamedRect("OK")->center(), glm::vec2(200.0f, 140.0f));
    panel->rect = Rect{0, 0, 50, 50};
    Loop::Step(0.1f);
    // One frame is enough for the name to follow the new rect, whose centre is half of 50 each
    // way.
    EXPECT_EQ(GUI::FindNamedRect("OK")->center(), glm::vec2(25.0f, 25.0f));
    ASSERT_TRUE(script.resolveName);
    EXPECT_EQ(script.resolveName("OK"), glm::vec2(25.0f, 25.0f));
    // An unknown name gives an empty result instead of a made-up position.
    EXPECT_FALSE(script.resolveName("Nope").has_value());
}
