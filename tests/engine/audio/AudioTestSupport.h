/*
 * Builds clips from formulas and steps the engine loop by hand, so that tests can work out play
 * positions and samples exactly. Set-up makes a fresh scene active, registers an Audio service
 * with the loop and creates the node that carries the sources. Sound moves on only as Frames steps
 * the loop. The loop's services and the listener settings are shared between tests, so tear-down
 * has to undo them.
 */
#pragma once
// Shared set-up of the audio tests: a headless Audio service on the frame
// loop, an empty scene, and clips synthesised in memory.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Loop.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"

namespace audiotest {

constexpr float kFrame = 1.0f / 60.0f;   // 800 output frames at 48 kHz
constexpr int kRate = engine::Audio::loopbackSampleRate;

// A clip whose every sample differs, so a wrong offset shows.
inline std::shared_ptr<engine::AudioClip> Ramp(float seconds, int channels = 1, int frequency = kRate) {
    const auto frames = static_cast<std::size_t>(seconds * static_cast<float>(frequency));
    std::vector<float> s(frames * static_cast<std::size_t>(channels));
    // Values rise by 0.001 a frame and start over after 1000 frames, so frames 1000 apart are
    // equal. Channels after the first are negated to expose a channel mix-up: frame 250 holds 0.25
    // and -0.25.
    for (std::size_t f = 0; f < frames; ++f)
        for (int c = 0; c < channels; ++c)
            s[f * channels + c] = (static_cast<float>(f % 1000) / 1000.0f) * (c == 0 ? 1.0f : -1.0f);
    return engine::AudioClip::Create("Ramp", std::move(s), channels, frequency);
}

// Each phase is computed in double from the sample index instead of being summed up, so the error
// doesn't grow along the clip.
inline std::shared_ptr<engine::AudioClip> Sine(float hz, float amplitude, float seconds, int frequency = kRate) {
    const auto frames = static_cast<std::size_t>(seconds * static_cast<float>(frequency));
    std::vector<float> s(frames);
    for (std::size_t i = 0; i < frames; ++i)
        s[i] = amplitude * static_cast<float>(std::sin(2.0 * std::numbers::pi * hz * static_cast<double>(i) / frequency));
    return engine::AudioClip::Create("Sine", std::move(s), 1, frequency);
}

struct AudioSourceTest : ::testing::Test {
    std::unique_ptr<engine::Audio> audio;
    engine::Node* node = nullptr;

    void SetUp() override {
        engine::SceneManager::SetActive(std::make_unique<engine::Scene>("AudioTest"));
        audio = std::make_unique<engine::Audio>(true);
        // The loop gets a plain pointer while the fixture keeps ownership, so tear-down clears the
        // services before it destroys the audio object.
        engine::Loop::AddService(audio.get());
        node = engine::SceneManager::Active().CreateRoot("Speaker");
    }
    void TearDown() override {
        engine::Loop::ClearServices();
        engine::Loop::Shutdown();
        audio.reset();
        engine::AudioListener::volume = 1.0f;
        engine::AudioListener::pause = false;
    }

    // Each call adds another component to the same node. The clip is assigned only after the
    // component has been added, so a test has to call Play itself.
    engine::AudioSource* Source(std::shared_ptr<engine::AudioClip> clip) {
        auto* s = node->AddComponent<engine::AudioSource>();
        s->clip = std::move(clip);
        return s;
    }
    static void Frames(int n, float dt = kFrame) {
        for (int i = 0; i < n; ++i) engine::Loop::Step(dt);
    }
};

} // namespace audiotest
