#pragma once
// ---------------------------------------------------------------------------
// MenuFixture: the game's runtime as it runs headless, with the real first
// scene, images and texts, and stand-in game scenes whose only object does
// what the game controller does for the menu (sets the scenario flag, lifts
// the cover). Input comes from scripted commands aimed at the menu's named
// elements. A fresh data folder per test; the research server is out of
// reach, so every log line stays in the backlog where the test reads it.
// ---------------------------------------------------------------------------
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/input/ScriptedInput.h"
#include "menu/MainScreen.h"

class MenuFixture : public ::testing::Test {
protected:
    static constexpr float dt = 1.0f / 60.0f;

    std::filesystem::path dir;
    engine::ScriptedInput script;
    std::vector<std::string> loadedScenes;   // every scene that became active, in order

    void SetUp() override;
    void TearDown() override;

    // A stored profile for the next start (gender 1 male, 2 female).
    static void StoreProfile(int gender, int levelSolved);
    // The first scene, as the app starts.
    void Launch();
    // The end of a run: a new start of the app on the same data folder may
    // follow.
    void EndRun();
    void Relaunch() {
        EndRun();
        Launch();
    }
    // Launch and wait until the welcome screen (or the notice) is up, the
    // cover gone.
    void LaunchToWelcome();

    static MainScreen& Menu();
    static void Frames(int count);
    static void Seconds(double seconds);
    // Frames until done() holds; false when it did not within `seconds`.
    static bool RunUntil(const std::function<bool()>& done, double seconds = 10.0);

    // One scripted command, run on the next frame; the frames it needs to end
    // are played too.
    void Command(const std::string& line, int frames = 3);
    void Click(const std::string& name) { Command("click @" + name); }
    void Back() { Command("key escape"); }
    void Type(const std::string& text) { Command("text \"" + text + "\"", 1); }
    static bool Shown(const std::string& name);

    // The type names of the log lines stored so far, oldest first.
    static std::vector<std::string> LoggedTypes();
    static int Logged(const std::string& type);
};
