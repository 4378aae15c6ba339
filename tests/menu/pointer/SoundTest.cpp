// The interface click: one source on the manager's node and a gate that lets
// at most one sound out per physics step, however many GUI passes ask.
// The real clips are used: "Sounds/Click" lasts 40 ms, "Sounds/Select" 230 ms,
// so a Select still sounding after 60 ms tells which of two requests played.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Loop.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/gui/GuiService.h"
#include "menu/SoundManager.h"

namespace {

using Sound = SoundManager::SoundType;

// GUI code that asks for a sound in every pass, as a pressed button does.
struct Clicker : engine::Component {
    Sound sound = Sound::Button;
    bool active = false;
    void OnGUI() override {
        if (active) SoundManager::ButtonSound(sound);
    }
};

class SoundTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Loop::AddService(&audio);
        engine::Loop::AddService(&gui);
        engine::SceneManager::SetActive(std::make_unique<engine::Scene>("Test"));
        manager = engine::SceneManager::Active().CreateRoot("Sound")->AddComponent<SoundManager>();
        Step();   // the manager starts; from now on every 0.02 s frame holds one physics step
    }
    void TearDown() override {
        engine::Loop::Shutdown();
        engine::Loop::ClearServices();
    }
    static void Step(float dt = 0.02f) { engine::Loop::Step(dt); }
    static void Wait(float seconds) {
        for (float t = 0; t < seconds - 1e-4f; t += 0.02f) Step();
    }
    static bool Sounding() { return SoundManager::audioSource && SoundManager::audioSource->IsPlaying(); }
    // Sum of the magnitudes the source put out in the last frame.
    static double Loudness() {
        std::vector<float> samples(960);   // 0.02 s at 48 kHz
        SoundManager::audioSource->GetOutputData(samples, 0);
        double sum = 0.0;
        for (float s : samples) sum += std::abs(s);
        return sum;
    }

    engine::Audio audio{true};
    engine::GuiService gui;
    SoundManager* manager = nullptr;
};

} // namespace

TEST_F(SoundTest, ClipsByType) {
    struct Case {
        Sound sound;
        const char* path;
    } cases[] = {
        {Sound::Button, "Sounds/Click"}, {Sound::Text, "Sounds/Click"},     {Sound::Grab, "Sounds/Click"},
        {Sound::Release, "Sounds/Click"}, {Sound::Activate, "Sounds/Click"}, {Sound::Select, "Sounds/Select"},
        {static_cast<Sound>(6), ""},      {static_cast<Sound>(-1), ""},
    };
    for (const Case& c : cases) EXPECT_EQ(SoundManager::ClipPath(c.sound), c.path) << static_cast<int>(c.sound);
}

TEST_F(SoundTest, TheManagerPlaysThroughASourceOnItsOwnNode) {
    ASSERT_NE(SoundManager::audioSource, nullptr);
    EXPECT_EQ(SoundManager::audioSource->node, manager->node);
    EXPECT_FALSE(Sounding()) << "nothing plays by itself";
    SoundManager::ButtonSound(Sound::Button);
    EXPECT_TRUE(Sounding());
    Wait(0.06f);
    EXPECT_FALSE(Sounding()) << "a click plays once";
}

TEST_F(SoundTest, TheGateOpensOncePerPhysicsStep) {
    struct Case {
        const char* name;
        std::vector<Sound> requests;   // in one physics step, the last one a Select
        bool selectHeard;
    } cases[] = {
        {"a Select alone", {Sound::Select}, true},
        {"a second request in the step is dropped", {Sound::Button, Sound::Select}, false},
        {"a value above 5 plays nothing but closes the gate", {static_cast<Sound>(6), Sound::Select}, false},
        {"a negative value too", {static_cast<Sound>(-3), Sound::Select}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Wait(0.3f);
        ASSERT_FALSE(Sounding());
        ASSERT_TRUE(SoundManager::allowSound);
        for (Sound s : c.requests) SoundManager::ButtonSound(s);
        EXPECT_FALSE(SoundManager::allowSound);
        Wait(0.06f);   // past the end of a click, well inside a Select
        EXPECT_EQ(Sounding(), c.selectHeard);
    }
}

TEST_F(SoundTest, FramesWithoutAPhysicsStepShareOneGate) {
    SoundManager::ButtonSound(Sound::Button);
    Step(0.005f);   // no physics step in this frame
    SoundManager::ButtonSound(Sound::Select);
    Wait(0.06f);
    EXPECT_FALSE(Sounding()) << "the Select came before the gate reopened";

    SoundManager::ButtonSound(Sound::Button);
    Step(0.02f);   // one physics step: the gate is open again
    EXPECT_TRUE(SoundManager::allowSound);
    SoundManager::ButtonSound(Sound::Select);
    Wait(0.06f);
    EXPECT_TRUE(Sounding());
}

TEST_F(SoundTest, ThreeGuiPassesOfAPressSoundOnce) {
    SoundManager::ButtonSound(Sound::Select);
    Step();
    const double one = Loudness();
    ASSERT_GT(one, 0.0);
    Wait(0.3f);
    ASSERT_FALSE(Sounding());

    auto* clicker = engine::SceneManager::Active().CreateRoot("Button")->AddComponent<Clicker>();
    clicker->sound = Sound::Select;
    Step();   // the clicker starts
    clicker->active = true;
    Step();   // three passes, each asking for the sound
    clicker->active = false;
    EXPECT_NEAR(Loudness(), one, one * 1e-6) << "one Select, not three on top of each other";
}

TEST_F(SoundTest, ALaterManagerTakesOverAndAGoneOneIsForgotten) {
    auto* later = engine::SceneManager::Active().CreateRoot("Sound2")->AddComponent<SoundManager>();
    ASSERT_NE(SoundManager::audioSource, nullptr);
    EXPECT_EQ(SoundManager::audioSource->node, later->node);

    engine::Destroy(later->node);
    Step();
    EXPECT_EQ(SoundManager::audioSource, nullptr) << "its source went with its node";
    SoundManager::ButtonSound(Sound::Button);   // nothing to play on; the gate still closes
    EXPECT_FALSE(SoundManager::allowSound);
}
