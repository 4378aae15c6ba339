#pragma once
// The real game scenes, run headless as the game runs them: the backends of
// Services::InstallHeadless, a throwaway data folder, and a research server
// nobody answers on, so nothing leaves the machine.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "app/altuvo/CommandLine.h"
#include "app/altuvo/Services.h"
#include "engine/core/Loop.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Settings.h"
#include "engine/net/Network.h"
#include "engine/platform/Platform.h"
#include "engine/prefs/Prefs.h"
#include "tests/support/GameState.h"

// Base is ::testing::Test, or ::testing::TestWithParam<...> for a suite
// run over several scenes.
template <class Base = ::testing::Test>
class GameSceneTestOn : public Base {
protected:
    static constexpr float kFrame = 1.0f / 60.0f;

    void SetUp() override {
        namespace fs = std::filesystem;
        ResetGameClassState();
        dir = fs::temp_directory_path() / ("altuvo-scene-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        engine::Platform::SetDataDir(dir);
        ASSERT_TRUE(engine::Prefs::Open(dir / "prefs.sqlite"));
        engine::Settings::Clear();
        engine::Settings::LoadText("[research]\nurl = http://127.0.0.1:9\ntoken = t\nscript = /s.php\n"
                                   "connect_timeout = 1\ntimeout = 1\n");
        engine::Network::overrideReachable = false;
        Services::RegisterComponents();
        CommandLine opts;
        opts.headless = true;
        Services::InstallHeadless(opts);
    }

    void TearDown() override {
        engine::Loop::Shutdown();
        Services::Shutdown();
        engine::Prefs::Close();
        engine::Network::overrideReachable.reset();
        std::filesystem::remove_all(dir);
    }

    // The first scene, one frame, then the game scene (not yet stepped).
    void LoadGameScene(const std::string& scene) {
        engine::SceneManager::LoadScene("Start");
        Frames(1);   // the profile object measures the screen's shape
        engine::SceneManager::LoadScene(scene);
        ASSERT_EQ(engine::SceneManager::ActiveName(), scene);
    }

    static void Frames(int n, float dt = kFrame) {
        for (int i = 0; i < n; ++i) engine::Loop::Step(dt);
    }
    static void Seconds(float s) {
        for (float t = 0; t < s - 1e-4f; t += kFrame) engine::Loop::Step(kFrame);
    }
    static engine::Node* Find(const char* name) { return engine::SceneManager::Active().FindAnywhere(name); }

    std::filesystem::path dir;
};

using GameSceneTest = GameSceneTestOn<>;
