// What a desktop player expects of the menu, without changing its flow: the
// wheel and a 1:1 drag scroll the terms (with an indicator), Enter and
// Space press the screen's main button, the flights box takes pasted digits,
// M and the information screen's controls set the sound, and a link that
// cannot be opened shows its address.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include "MenuFixture.h"
#include "engine/audio/AudioListener.h"
#include "engine/core/Loop.h"
#include "engine/core/Settings.h"
#include "engine/gui/GUI.h"
#include "engine/input/Clipboard.h"
#include "engine/input/Input.h"
#include "engine/platform/UrlOpener.h"
#include "engine/prefs/Prefs.h"
#include "tests/support/FrameInput.h"

using State = MainScreen::MenuState;
using engine::Input;
using engine::Key;

namespace {

// Plays a desktop player's raw input into the running menu and checks the menu's state, the drawn
// interface and the stored preferences. Named buttons are clicked through the base fixture; keys,
// wheel and mouse go through an extra loop service that feeds a function into a single frame.
// Volume and the address of an unopened link are statics shared by all tests, so they are reset
// both before and after each one.
class Desktop : public MenuFixture {
protected:
    FrameInput extra;   // runs after the script in each frame's input phase
    void SetUp() override {
        MenuFixture::SetUp();
        engine::Loop::AddService(&extra);
        engine::AudioListener::volume = 1.0f;
        ProfileManager::linkNotOpened.clear();
    }
    void TearDown() override {
        // The loop was given the address of a member of this fixture, so the service is taken out
        // before the base fixture winds down and the object is destroyed.
        engine::Loop::RemoveService(&extra);
        ProfileManager::linkNotOpened.clear();
        engine::AudioListener::volume = 1.0f;
        MenuFixture::TearDown();
    }
    // One frame with this input, then `frames` more without.
    void With(const std::function<void()>& feed, int frames = 2) {
        extra.next = feed;
        Frames(1 + frames);
    }
    // Down and up go into separate frames, so that the menu sees the key held for one whole frame;
    // one more frame then lets the result settle.
    void PressKey(Key key) {
        With([key] { Input::SetKey(key, true); }, 0);
        With([key] { Input::SetKey(key, false); }, 1);
    }
};

TEST_F(Desktop, TheWheelAndADragScrollTheTermsWithAnIndicator) {
    LaunchToWelcome();
    Click("Terms");
    ASSERT_TRUE(MainScreen::showTerms);
    Frames(1);
    const auto thumb = engine::GUI::FindNamedRect("TermsScroll");
    ASSERT_TRUE(thumb.has_value()) << "the text is longer than its window: an indicator shows it";

    With([] { Input::Scroll({0.0f, -2.0f}); });   // towards the user: down the text
    const float afterWheel = Menu().scrollPosition.y;
    EXPECT_GT(afterWheel, 0.0f);
    const auto moved = engine::GUI::FindNamedRect("TermsScroll");
    ASSERT_TRUE(moved.has_value());
    EXPECT_GT(moved->y, thumb->y) << "the indicator follows the text";
    // Far more than the two notches scrolled down, so only a clamp at the top can give exactly 0.
    // The drag below relies on that too: starting from 0, its 60 pixels are the whole offset.
    With([] { Input::Scroll({0.0f, 50.0f}); });
    EXPECT_EQ(Menu().scrollPosition.y, 0.0f) << "never above the top";

    // A drag up by 60 pixels moves the text 60 pixels.
    const glm::vec2 at{640.0f, 300.0f};
    With([at] {
        Input::MoveMouse(at);
        Input::SetMouseButton(0, true);
    }, 0);
    // Screen y grows downwards, so the pointer goes from 300 to 240. Press, move and release each
    // get their own frame, as the movement is measured between frames with the button held.
    With([at] { Input::MoveMouse(at - glm::vec2(0.0f, 60.0f)); }, 0);
    With([] { Input::SetMouseButton(0, false); }, 1);
    EXPECT_NEAR(Menu().scrollPosition.y, 60.0f, 0.5f);
}

TEST_F(Desktop, EnterAndSpacePressTheMainButton) {
    LaunchToWelcome();
    PressKey(Key::Space);
    EXPECT_EQ(MainScreen::menuState, State::Profile) << "Space pressed NEXT";
    Click("Male");
    Click("Flights");
    Type("4");
    PressKey(Key::Space);
    EXPECT_EQ(Menu().flightInsert, "4") << "Space in the flights box is not NEXT";
    EXPECT_FALSE(Menu().profilePressed);
    // Alt+Enter is full screen, not NEXT.
    With([] { Input::SetKey(Key::LeftAlt, true); Input::SetKey(Key::Return, true); }, 0);
    // Both keys are let go in the same frame, so the plain Return that follows counts as a new
    // press without Alt.
    With([] { Input::SetKey(Key::LeftAlt, false); Input::SetKey(Key::Return, false); }, 1);
    EXPECT_FALSE(Menu().profilePressed);
    PressKey(Key::Return);
    EXPECT_TRUE(Menu().profilePressed) << "Enter submits the questionnaire";
    EXPECT_EQ(ProfileManager::flight, 4);
}

TEST_F(Desktop, PastedTextGivesItsDigitsToTheFlightsBox) {
    LaunchToWelcome();
    Click("NEXT");
    Click("Flights");
    // The space, the letter and the line break must all be dropped, which leaves 1 and 2 to be
    // read as 12.
    engine::Clipboard::SetText(" 1a2\n");
    With([] { Input::SetKey(Key::LeftControl, true); Input::SetKey(Key::V, true); }, 0);
    With([] { Input::SetKey(Key::LeftControl, false); Input::SetKey(Key::V, false); }, 1);
    EXPECT_EQ(Menu().flightInsert, "12");
    EXPECT_EQ(Menu().flight, 12);

    // A middle click on the box pastes the selection; the usual check still
    // empties a number out of range.
    engine::Clipboard::SetSelection("999");
    // The box's rectangle is looked up from the drawn interface, and the click lands 3 pixels
    // inside its corner, so the test does not depend on the layout.
    const auto box = engine::GUI::FindNamedRect("Flights");
    ASSERT_TRUE(box.has_value());
    const glm::vec2 at{box->x + 3.0f, box->y + 3.0f};
    With([at] { Input::MoveMouse(at); Input::SetMouseButton(2, true); }, 0);
    With([] { Input::SetMouseButton(2, false); }, 1);
    EXPECT_EQ(Menu().flightInsert, "");
    // -1 stands for no number given, and it has to go together with the empty box.
    EXPECT_EQ(Menu().flight, -1);
}

TEST_F(Desktop, VolumeAndMuteAreKeptInThePreferences) {
    LaunchToWelcome();
    PressKey(Key::M);
    EXPECT_EQ(engine::AudioListener::volume, 0.0f) << "M mutes";
    EXPECT_EQ(engine::Prefs::GetInt("SoundMuted", 0), 1);
    PressKey(Key::M);
    EXPECT_EQ(engine::AudioListener::volume, 1.0f);

    Click("Info");
    ASSERT_EQ(MainScreen::menuState, State::Info);
    Click("VolumeDown");
    Click("VolumeDown");
    // Two presses take the volume from 1.0 to 0.8. Muting then sets the listener to 0, so the
    // level chosen has to be kept apart from the mute for the last check to find 0.8 again rather
    // than full volume.
    EXPECT_NEAR(engine::AudioListener::volume, 0.8f, 1e-5f);
    Click("Mute");
    EXPECT_EQ(engine::AudioListener::volume, 0.0f);

    Relaunch();
    ASSERT_TRUE(RunUntil([] { return MainScreen::menuState == State::First && MainScreen::CoverIsAway(); }));
    EXPECT_EQ(engine::AudioListener::volume, 0.0f) << "still muted after a restart";
    PressKey(Key::M);
    EXPECT_NEAR(engine::AudioListener::volume, 0.8f, 1e-5f) << "and at the level chosen";
}

TEST_F(Desktop, ALinkThatCannotBeOpenedShowsItsAddress) {
    engine::Settings::Set("links", "facebook_app", "");
    engine::Settings::Set("links", "facebook", "ftp://example.invalid/page");   // refused by the opener
    LaunchToWelcome();
    Click("Info");
    Click("Page");
    // No waiting is needed here, unlike with a real opener program: the refusal is known by the
    // time the click returns.
    EXPECT_EQ(ProfileManager::linkNotOpened, "ftp://example.invalid/page");
    Frames(1);
    ASSERT_TRUE(Shown("LinkAddress"));
    bool shown = false;
    // The named rectangle only proves that the box is there; the draw commands prove that the
    // address itself is written on the screen.
    for (const auto& c : engine::GUI::DrawCommands())
        shown = shown || (c.kind == engine::DrawCommand::Kind::Text && c.text.find("ftp://example.invalid/page") != std::string::npos);
    EXPECT_TRUE(shown);

    // Emptied first, so that the address can only have come from the copy button.
    engine::Clipboard::SetText("");
    Click("LinkCopy");
    EXPECT_EQ(engine::Clipboard::GetText(), "ftp://example.invalid/page");
    PressKey(Key::Return);
    EXPECT_FALSE(Shown("LinkAddress")) << "Enter dismisses the box";
    EXPECT_EQ(MainScreen::menuState, State::Info) << "and does not also press CLOSE";

    Click("Page");
    ASSERT_TRUE(Shown("LinkAddress"));
    Back();
    EXPECT_FALSE(Shown("LinkAddress")) << "the back key closes the box first";
    EXPECT_EQ(MainScreen::menuState, State::Info);
}

// The opener starts, finds no program for the address and exits 3 (what
// xdg-open does without a handler): the box still comes, a few frames on.
TEST_F(Desktop, AnOpenerWithoutAHandlerStillShowsTheAddress) {
    // mkdtemp writes the final name over the X's, so this has to be a writable array and not a
    // pointer to a literal.
    char dir[] = "/tmp/altuvo-opener-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::filesystem::path bin = dir;
    // The temporary stream closes at the end of the statement, so the script is complete before it
    // is made executable and run.
    std::ofstream(bin / "xdg-open") << "#!/bin/sh\nexit 3\n";
    std::filesystem::permissions(bin / "xdg-open", std::filesystem::perms::owner_all);
    struct Restore {
        std::filesystem::path bin;
        std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
        ~Restore() {
            engine::UrlOpener::Forget();
            ::setenv("PATH", path.c_str(), 1);
            std::filesystem::remove_all(bin);
        }
    } restore{bin};
    ::setenv("PATH", (bin.string() + ":" + restore.path).c_str(), 1);

    engine::Settings::Set("links", "facebook_app", "https://example.invalid/app");
    engine::Settings::Set("links", "facebook", "https://example.invalid/page");
    engine::Settings::Set("links", "feedback", "feedback@example.invalid");
    LaunchToWelcome();
    Click("Info");
    Click("Page");
    // The opener is a separate process and takes real time, which simulated frames do not give it.
    // Up to 300 rounds sleep 10 ms each, about 3 s at least, and the frame in each round lets the
    // menu notice the exit; the loop ends as soon as an address is reported.
    for (int i = 0; i < 300 && ProfileManager::linkNotOpened.empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        Frames(1);
    }
    EXPECT_EQ(ProfileManager::linkNotOpened, "https://example.invalid/page");
    Frames(1);
    EXPECT_TRUE(Shown("LinkAddress"));
    PressKey(Key::Return);
    EXPECT_FALSE(Shown("LinkAddress"));

    ASSERT_EQ(MainScreen::menuState, State::Info);
    ASSERT_TRUE(Shown("Feedback"));
    Click("Feedback");
    // This wait relies on Enter having cleared the page's address along with the box. Were it
    // still set, the loop would end at once and the check below would compare the old address.
    for (int i = 0; i < 300 && ProfileManager::linkNotOpened.empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        Frames(1);
    }
    EXPECT_EQ(ProfileManager::linkNotOpened, "feedback@example.invalid") << "the feedback address is shown";
}

} // namespace
