#pragma once
// The real game scenes, run headless as the game runs them: the first
// scene, then a game scene, with a throwaway data folder and a research
// server nobody answers on.
#include <gtest/gtest.h>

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
#include "game/CameraManager.h"
#include "game/RagdollManager.h"
#include "menu/MainScreen.h"
#include "PoseExpect.h"

namespace posetest {

class SceneFixture : public ::testing::Test {
protected:
    void SetUp() override {
        namespace fs = std::filesystem;
        dir = fs::temp_directory_path() / ("altuvo-pose-" + std::to_string(::getpid()));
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

    // Loads the first scene and then the game scene; the passenger has had
    // its first frame when this returns.
    void Load(const std::string& scene) {
        engine::SceneManager::LoadScene("Start");
        Frames(1);   // the profile object measures the screen's shape
        engine::SceneManager::LoadScene(scene);
        ASSERT_EQ(engine::SceneManager::ActiveName(), scene);
        engine::Node* ragdoll = engine::SceneManager::Active().FindAnywhere("Ragdoll");
        ASSERT_NE(ragdoll, nullptr);
        rm = ragdoll->GetComponent<RagdollManager>();
        ASSERT_NE(rm, nullptr);
        Frames(1);
    }
    void Frames(int n, float dt = 1.0f / 60.0f) {
        for (int i = 0; i < n; ++i) engine::Loop::Step(dt);
    }
    engine::Node* Find(const char* name) const { return engine::SceneManager::Active().FindAnywhere(name); }

    std::filesystem::path dir;
    RagdollManager* rm = nullptr;
};

} // namespace posetest
