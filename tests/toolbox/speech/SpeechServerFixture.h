/*
 * Starts a speech service inside the test process and points the toolkit's settings at it, so that
 * tests use real HTTP requests without leaving the machine. The settings are global: they are
 * cleared before and after a test, and the endpoint can be set only once the server has started
 * and its port is known. Derived fixtures that override SetUp or TearDown must call these.
 */
#pragma once
// The real local speech service on 127.0.0.1 (a free port), with the
// toolkit's settings pointing at it.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "app/speech/SpeechServer.h"
#include "app/speech/SpeechService.h"
#include "engine/core/Settings.h"
#include "toolbox/speech/SpeechManager.h"
#include "toolbox/speech/SpeechSettings.h"

class SpeechServerFixture : public ::testing::Test {
protected:
    static constexpr const char* key = "test-speech-key";
    // Declared before the server that is built on it, so it is destroyed after it.
    std::unique_ptr<SpeechService> service;
    std::unique_ptr<SpeechServer> server;

    void SetUp() override {
        engine::Settings::Clear();
        // 400 is the longest text accepted; a text of 401 characters is refused with status 400.
        service = std::make_unique<SpeechService>(key, 400);
        server = std::make_unique<SpeechServer>(*service);
        ASSERT_TRUE(server->Start("127.0.0.1", 0));
        engine::Settings::Set("speech", "endpoint", Base());
        engine::Settings::Set("speech", "key", key);
        engine::Settings::Set("speech", "connect_timeout", "2");
        engine::Settings::Set("speech", "timeout", "10");
    }
    void TearDown() override {
        // The pointer is still null if SetUp failed before creating the server.
        if (server) server->Stop();
        engine::Settings::Clear();
    }
    std::string Base() const { return "http://127.0.0.1:" + std::to_string(server->Port()); }

    // Samples of a WAV answer; fails the test when it is not valid RIFF PCM.
    static std::vector<float> Samples(const std::string& audio, int& frequency) {
        std::vector<float> samples;
        int count = 0;
        std::string error;
        const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(audio.data()), audio.size());
        EXPECT_TRUE(ostrane::SpeechManager::AudioWithHeaderToSamples(bytes, samples, count, frequency, error)) << error;
        return samples;
    }
    static double Rms(const std::vector<float>& s) {
        double e = 0;
        for (float v : s) e += static_cast<double>(v) * v;
        return s.empty() ? 0.0 : std::sqrt(e / static_cast<double>(s.size()));
    }
};
