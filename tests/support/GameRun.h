#pragma once
// ---------------------------------------------------------------------------
// GameRun: what a test that runs the real game (its services, scenes and
// loop) sets up and takes down: a fresh preferences store in a temporary
// folder with the game's class-level state reset, and at the end the loop,
// its services and the store closed and the folder removed.
//
//   void SetUp() override { run.Open("altuvo-rows"); }
//   void TearDown() override { run.Close(); }
//   if (!GameRun::PlayMaleSceneInWindow(1280, 720)) GTEST_SKIP() << "no GL window";
//   GameRun::StartHeadless(1280, 720, "Altuvo_Male");  GameRun::RunUntil(3.0);
// ---------------------------------------------------------------------------
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include <glm/vec2.hpp>

#include "app/altuvo/CommandLine.h"
#include "app/altuvo/Services.h"
#include "engine/core/FrameService.h"
#include "engine/core/Loop.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/platform/Platform.h"
#include "engine/prefs/Prefs.h"
#include "profile/ProfileManager.h"
#include "tests/support/GameState.h"

struct GameRun {
    std::filesystem::path store; // the temporary folder of this run's preferences

    void Open(const std::string& name) {
        ResetGameClassState();
        std::string dir = "/tmp/" + name + "-XXXXXX";
        ASSERT_NE(mkdtemp(dir.data()), nullptr);
        store = dir;
        ASSERT_TRUE(engine::Prefs::Open(store / "prefs.sqlite"));
    }

    void Close() {
        engine::Loop::Shutdown();
        engine::Loop::ClearServices();
        Services::Shutdown();
        engine::Prefs::Close();
        std::error_code ec;
        if (!store.empty()) std::filesystem::remove_all(store, ec);
    }

    // A real GL window of that size showing "Altuvo_Male" as a development
    // start (the first scene's objects made, interaction allowed), run for
    // 3 s of game time in 0.05 s frames. False when no window can be opened.
    static bool PlayMaleSceneInWindow(int width, int height) {
        Services::RegisterComponents();
        CommandLine opts;
        opts.width = width;
        opts.height = height;
        if (!Services::InstallWindow(opts)) return false;
        EnterScene("Altuvo_Male", {});
        while (engine::Time::time < 3.0) engine::Loop::Step(0.05f); // few real GL frames: each costs ~0.1 s
        return true;
    }

    // The game headless at that size, started the same way into `scene`;
    // beforeScene runs once the first scene is up (to pick a language, say).
    static void StartHeadless(int width, int height, const char* scene, const std::function<void()>& beforeScene = {}) {
        Services::RegisterComponents();
        CommandLine opts;
        opts.headless = true;
        opts.width = width;
        opts.height = height;
        Services::InstallHeadless(opts);
        EnterScene(scene, beforeScene);
        engine::Loop::Step(0.0f);
    }

    // 1/60 s frames until the game's clock reaches `seconds`.
    static void RunUntil(double seconds) {
        while (engine::Time::time < seconds) engine::Loop::Step(1.0f / 60.0f);
    }

    // A player's click at a screen point: pressed in one frame, released in
    // the next.
    static void Click(glm::vec2 at) {
        struct Clicking : engine::FrameService {
            glm::vec2 at;
            int frame = 0;
            void PollInput() override {
                engine::Input::BeginFrame(engine::Time::frameCount);
                engine::Input::MoveMouse(at);
                if (frame == 0) engine::Input::SetMouseButton(0, true);
                if (frame == 1) engine::Input::SetMouseButton(0, false);
                ++frame;
            }
        } clicking;
        clicking.at = at;
        engine::Loop::AddService(&clicking);
        engine::Loop::Step(1.0f / 60.0f);
        engine::Loop::Step(1.0f / 60.0f);
        engine::Loop::RemoveService(&clicking);
    }

private:
    // The "Start" scene as a development start (its objects made,
    // interaction allowed), then `scene` with nothing solved yet.
    static void EnterScene(const char* scene, const std::function<void()>& beforeScene) {
        engine::SceneManager::LoadScene("Start");
        engine::Platform::isEditor = true;
        engine::Loop::Step(0.0f);
        if (beforeScene) beforeScene();
        ProfileManager::levelSolved = 0;
        engine::SceneManager::LoadScene(scene);
    }
};
