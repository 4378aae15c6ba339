// Spoken briefings, headless in the real game: with narration on, the
// scenario's presentation screen is heard in the loopback mix in the menu's
// language, with its text as subtitles; with it off the presentation is
// silent; the information screen's switch is kept in the preferences.
#include <gtest/gtest.h>

#include "tests/support/GameState.h"

#include <stdlib.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "app/altuvo/CommandLine.h"
#include "app/altuvo/Services.h"
#include "engine/audio/Audio.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Loop.h"
#include "engine/core/Node.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Settings.h"
#include "engine/core/Time.h"
#include "engine/gui/GUI.h"
#include "engine/net/Network.h"
#include "engine/platform/Platform.h"
#include "engine/prefs/Prefs.h"
#include "game/GameManager.h"
#include "menu/LanguageManager.h"
#include "menu/MainScreen.h"
#include "menu/Narrator.h"
#include "toolbox/speech/MessageSequencer.h"
#include "tests/support/ProfileState.h"
#include "toolbox/speech/SubtitleManager.h"

namespace fs = std::filesystem;

namespace {

// Program-start values of the class-level state a run changes, so several
// runs share one process.
void ResetClassState() {
    ResetGameClassState();
    // A quit requested in one run must not carry over into the next one in this process.
    engine::Loop::quitRequested = false;
}

// Each run is a whole game: Start() builds it in a directory of its own, a script does the
// clicking, and TearDown() takes it apart. The first test also calls TearDown() itself between
// runs, so it has to bear a second call by the framework; remove_all on a directory already gone
// is no error.
class Narration : public ::testing::Test {
protected:
    fs::path dir;

    // A failed ASSERT leaves only this function, not the test that called it, so the tests check
    // with their own ASSERT that the expected screen is reached.
    void Start(const std::string& locale, const std::string& narration, const std::string& script) {
        // mkdtemp writes the final name over the six X in place, which is why it needs a writable
        // string and why `dir` is taken from it afterwards.
        std::string tmpl = (fs::temp_directory_path() / "altuvo-narration-XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir = tmpl;
        // Set before the game starts, because the menu takes its language from the locale; LC_ALL
        // outranks LANG and the single LC_ variables.
        setenv("LC_ALL", locale.c_str(), 1);
        ResetClassState();
        engine::Settings::Clear();
        ASSERT_TRUE(engine::Settings::Load(engine::Resources::Root() / "settings" / "altuvo.ini"));
        engine::Settings::Set("research", "url", "http://127.0.0.1:9");   // nobody: the game goes on offline
        // Set after the file is loaded, so that the run's own value stands on top of the one in
        // altuvo.ini.
        engine::Settings::Set("speech", "narration", narration);
        engine::Network::overrideReachable = false;
        // The preferences live in the run's new directory and so start empty. A narration choice
        // kept from an earlier run would win over the setting above.
        engine::Platform::SetDataDir(dir / "game");
        ASSERT_TRUE(engine::Prefs::Open(dir / "game" / "prefs.sqlite"));
        Services::RegisterComponents();
        CommandLine opts;
        opts.headless = true;
        opts.script = script;
        Services::InstallHeadless(opts);
        // The scene comes last, when settings, preferences, registered components and services are
        // all in place for it.
        engine::SceneManager::LoadScene("Start");
    }
    void TearDown() override {
        engine::Loop::Shutdown();
        Services::Shutdown();
        engine::Prefs::Close();
        engine::Network::overrideReachable.reset();
        engine::Settings::Clear();
        unsetenv("LC_ALL");
        fs::remove_all(dir);
    }
    // Steps the game at 60 frames a second until `done` holds, or gives false once the limit in
    // game time, not wall time, has passed. The condition is tested before each step, so one that
    // already holds costs no frame. With a condition that is never true it serves as a plain wait:
    // 0.1 is about six frames.
    static bool RunUntil(const std::function<bool()>& done, double gameSeconds) {
        const double end = engine::Time::time + gameSeconds;
        while (!done()) {
            if (engine::Time::time > end) return false;
            engine::Loop::Step(1.0f / 60.0f);
        }
        return true;
    }
    // presScreenShowed turns true when NEXT ends the screen, not when the screen appears, so it
    // has to be false here.
    static bool PresentationUp() {
        return MainScreen::menuState == MainScreen::MenuState::Presentation && !MainScreen::presScreenShowed &&
               MainScreen::CoverIsAway() && engine::SceneManager::ActiveName() == "Altuvo_Male";
    }
    struct Loudness {
        double mix = 0.0;        // mean square of the loopback mix
        double narration = 0.0;  // mean square of what the narrator's source played
    };
    // Over the frames the presentation screen is up.
    static Loudness PresentationLoudness(engine::AudioSource* narration) {
        // Measuring plays the screen to its end, so it can be done once per run. The loop has no
        // time limit of its own and relies on the script to click NEXT.
        Loudness l;
        std::size_t mixSamples = 0, ownSamples = 0;
        // One block of 512 samples is read per frame, whatever the size of the mix, so each sum is
        // divided by its own sample count.
        std::vector<float> own(512);
        while (PresentationUp()) {
            engine::Loop::Step(1.0f / 60.0f);
            for (float s : engine::Audio::Instance()->LastMix()) l.mix += static_cast<double>(s) * s;
            mixSamples += engine::Audio::Instance()->LastMix().size();
            narration->GetOutputData(own, 0);
            for (float s : own) l.narration += static_cast<double>(s) * s;
            ownSamples += own.size();
        }
        // If the screen was not up at all there are no samples, and the result stays 0 instead of
        // becoming 0/0.
        if (mixSamples) l.mix /= static_cast<double>(mixSamples);
        if (ownSamples) l.narration /= static_cast<double>(ownSamples);
        return l;
    }
    // The narrator sits on the "Narration" node below the main screen's node. Ask for it anew
    // after each Start(), since the pointer belongs to one run.
    static Narrator* TheNarrator() {
        return MainScreen::instance->node->Find("Narration")->GetComponent<Narrator>();
    }
};

const std::string demo = std::string(ALTUVO_SOURCE_DIR) + "/tools/demo.script";

} // namespace

TEST_F(Narration, ThePresentationIsHeardWithSubtitlesInEnglishAndItalian) {
    // Off (the default): nothing is spoken; the scene's own sounds set the floor.
    Start("en_US.UTF-8", "0", demo);
    ASSERT_TRUE(RunUntil(PresentationUp, 20.0));
    // Gives the narrator a few frames in which it could begin; checked at once, the silence would
    // prove little.
    RunUntil([] { return false; }, 0.1);
    EXPECT_EQ(TheNarrator()->SpeakingKey(), "");
    EXPECT_FALSE(TheNarrator()->subtitles->panelVisible);
    const Loudness off = PresentationLoudness(TheNarrator()->sequencer->audioSource);
    // An exact comparison is right here: a sum of squares is zero only if every sample read was
    // zero.
    EXPECT_EQ(off.narration, 0.0);
    TearDown();

    const struct {
        const char* locale;
        LanguageManager::Language language;
    } table[] = {{"en_US.UTF-8", LanguageManager::Language::EN}, {"it_IT.UTF-8", LanguageManager::Language::IT}};
    for (const auto& row : table) {
        Start(row.locale, "1", demo);
        ASSERT_TRUE(RunUntil(PresentationUp, 20.0)) << row.locale;
        ASSERT_TRUE(engine::Audio::Instance()->IsLoopback());
        EXPECT_EQ(LanguageManager::gameLanguage, row.language);
        RunUntil([] { return false; }, 0.1);
        Narrator* narrator = TheNarrator();
        ASSERT_NE(narrator, nullptr);
        const std::string text = LanguageManager::GetStringItem("Presentation");
        EXPECT_EQ(narrator->SpeakingKey(), "Presentation");
        EXPECT_EQ(narrator->sequencer->actualMessage, text);
        // Fatal, because the next line reads the clip's length.
        ASSERT_TRUE(narrator->sequencer->audioSource->clip) << "no recorded clip for " << row.locale;
        EXPECT_GT(narrator->sequencer->audioSource->clip->Length(), 2.0f);
        EXPECT_TRUE(narrator->subtitles->panelVisible);
        // Only the first 20 bytes are compared, so a subtitle that shows just the beginning of a
        // long text passes.
        EXPECT_EQ(narrator->subtitles->subtitleText.substr(0, 20), text.substr(0, 20));
        EXPECT_TRUE(engine::GUI::FindNamedRect("Subtitles").has_value());

        // Speech while the screen is up, and the mix louder by it.
        const Loudness on = PresentationLoudness(narrator->sequencer->audioSource);
        // A mean square of 0.001 is an effective amplitude of about 0.03.
        EXPECT_GT(on.narration, 1e-3) << row.locale;
        // The powers of unrelated sounds add up, so speech must raise the mix above the silent
        // run. Only a fifth of it is asked for: with a narration of 0.01 the mix has to gain more
        // than 0.002.
        EXPECT_GT(on.mix, off.mix + 0.2 * on.narration) << row.locale;

        // NEXT ends the briefing; the first help message is spoken next.
        EXPECT_TRUE(MainScreen::presScreenShowed);
        ASSERT_TRUE(RunUntil([] { return MainScreen::instance->helpMessages == 1; }, 5.0));
        RunUntil([] { return false; }, 0.1);
        EXPECT_EQ(narrator->SpeakingKey(), "Help_MSG1");
        EXPECT_EQ(narrator->sequencer->actualMessage, LanguageManager::GetStringItem("Help_MSG1"));
        TearDown();
    }
}

TEST_F(Narration, TheInformationScreensSwitchIsKeptInThePreferences) {
    const fs::path script = fs::temp_directory_path() / ("altuvo-narration-" + std::to_string(::getpid()) + ".script");
    // The temporary stream closes at the end of this statement, so the script is complete before
    // Start() uses it. One click opens the information screen, then three clicks half a second
    // apart switch narration on, off and on.
    std::ofstream(script) << "at 3.5 click @Info\nat 4.0 click @Narration\nat 4.5 click @Narration\nat 5.0 click @Narration\n";
    Start("en_US.UTF-8", "0", script.string());
    ASSERT_TRUE(RunUntil([] { return MainScreen::menuState == MainScreen::MenuState::Info; }, 5.0));
    EXPECT_FALSE(Narrator::Enabled());
    // Until the first click there is no stored choice, and the setting "0" decides.
    EXPECT_FALSE(engine::Prefs::HasKey(Narrator::preferenceKey));
    ASSERT_TRUE(engine::GUI::FindNamedRect("Narration").has_value());
    // The key appears with the click at 4.0. From there each wait of half a second takes in
    // exactly one more click, at 4.5 and at 5.0.
    ASSERT_TRUE(RunUntil([] { return engine::Prefs::HasKey(Narrator::preferenceKey); }, 1.0));
    EXPECT_TRUE(Narrator::Enabled());
    EXPECT_EQ(engine::Prefs::GetInt(Narrator::preferenceKey), 1);
    RunUntil([] { return false; }, 0.5);
    EXPECT_FALSE(Narrator::Enabled());
    RunUntil([] { return false; }, 0.5);
    EXPECT_TRUE(Narrator::Enabled());   // the preference decides over the setting from now on
    EXPECT_EQ(MainScreen::menuState, MainScreen::MenuState::Info);
    // The script lies outside the run's directory, so TearDown() would not remove it.
    fs::remove(script);
}
