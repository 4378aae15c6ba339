// F11 and Alt+Enter toggle a real window (SDL, offscreen without a display)
// between a window and full screen, the choice is stored in the
// preferences, and the next start opens in the stored mode.
#include <gtest/gtest.h>

#include "tests/support/GameRun.h"

#include <functional>

#include "app/altuvo/CommandLine.h"
#include "app/altuvo/Services.h"
#include "engine/core/Loop.h"
#include "engine/input/Input.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/Window.h"
#include "tests/support/FrameInput.h"

namespace {

using engine::Input;
using engine::Key;

class FullscreenKeys : public ::testing::Test {
protected:
    GameRun run;
    FrameInput keys;   // after the window's own input in each frame
    CommandLine opts;
    void SetUp() override {
        run.Open("altuvo-fullscreen-keys");
        Services::RegisterComponents();
        opts.width = 640;
        opts.height = 360;
        opts.dt = 1.0f / 60.0f;
    }
    void TearDown() override {
        engine::Loop::RemoveService(&keys);
        run.Close();
    }
    bool Open() {
        if (!Services::InstallWindow(opts)) return false;
        engine::Loop::AddService(&keys);
        return Services::CurrentWindow() != nullptr;
    }
    // One frame with these keys held down, then one with them up.
    void Press(const std::function<void(bool)>& set) {
        keys.next = [&] { set(true); };
        Services::WindowFrame(opts);
        keys.next = [&] { set(false); };
        Services::WindowFrame(opts);
    }
    static int Stored() { return engine::Prefs::GetInt(Services::kFullscreenKey, -1); }
};

TEST_F(FullscreenKeys, F11AndAltEnterToggleFullScreenAndTheNextStartKeepsIt) {
    if (!Open()) GTEST_SKIP() << "no GL window";
    engine::Window& window = *Services::CurrentWindow();
    ASSERT_FALSE(window.IsFullscreen());
    EXPECT_EQ(Stored(), -1);

    const auto f11 = [](bool down) { Input::SetKey(Key::F11, down); };
    const auto altEnter = [](bool down) {
        Input::SetKey(Key::LeftAlt, down);
        Input::SetKey(Key::Return, down);
    };
    const auto enter = [](bool down) { Input::SetKey(Key::Return, down); };

    Press(f11);
    EXPECT_TRUE(window.IsFullscreen());
    EXPECT_EQ(Stored(), 1);
    Press(f11);
    EXPECT_FALSE(window.IsFullscreen());
    EXPECT_EQ(Stored(), 0);
    Press(enter);   // Enter alone is the screen's main button, not full screen
    EXPECT_FALSE(window.IsFullscreen());
    EXPECT_EQ(Stored(), 0);
    Press(altEnter);
    EXPECT_TRUE(window.IsFullscreen());
    EXPECT_EQ(Stored(), 1);

    // The next start of the game opens full screen.
    engine::Loop::RemoveService(&keys);
    engine::Loop::Shutdown();
    engine::Loop::ClearServices();
    Services::Shutdown();
    ASSERT_TRUE(Open());
    EXPECT_TRUE(Services::CurrentWindow()->IsFullscreen());
    Press(altEnter);
    EXPECT_FALSE(Services::CurrentWindow()->IsFullscreen());
    EXPECT_EQ(Stored(), 0);
}

} // namespace
