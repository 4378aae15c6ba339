/*
 * Gives each case a new active scene, with a tween service and an interface service that the
 * engine loop steps, after setting shared engine and toolbox state to known values. SetUp also
 * diverts the log into a vector, which Logged searches by substring. Root makes nodes in the
 * active scene, and Frames moves the loop on by a fixed step. TearDown hands the log back and
 * drops the services while the fixture's members still exist.
 */
#pragma once
// A scene built by code with the frame services the toolkit needs (tweens,
// the retained interface), reset between cases.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioListener.h"
#include "engine/core/Log.h"
#include "engine/core/Loop.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneList.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/platform/Platform.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenService.h"
#include "engine/ui/UI.h"
#include "engine/ui/UiService.h"
#include "toolbox/presentation/PauseManager.h"
#include "toolbox/presentation/PresentationComponents.h"
#include "toolbox/presentation/SceneLoader.h"

struct PresentationTest : ::testing::Test {
    engine::TweenService tweens;
    engine::UiService ui;
    std::vector<std::string> log;
    // Kept so that TearDown can put it back: the capturing sink holds this fixture's address and
    // must not outlive it.
    engine::Log::Sink previousSink;

    void SetUp() override {
        engine::Input::Reset();
        engine::Time::Reset();
        engine::AudioListener::volume = 1.0f;
        engine::AudioListener::pause = false;
        engine::Platform::isEditor = false;
        ostrane::toolbox::SceneLoader::mainScene = -1;
        ostrane::toolbox::PauseManager::m_inPause = false;
        ostrane::toolbox::PauseManager::automaticPause = false;
        ostrane::toolbox::RegisterPresentationComponents();
        engine::SceneManager::SetActive(std::make_unique<engine::Scene>("Test"));
        // The loop is given the addresses of members, so TearDown has to clear the services before
        // the fixture is destroyed.
        engine::Loop::AddService(&tweens);
        engine::Loop::AddService(&ui);
        previousSink = engine::Log::SetSink([this](engine::Log::Level, std::string_view m) { log.emplace_back(m); });
    }
    void TearDown() override {
        engine::Log::SetSink(previousSink);
        engine::Loop::ClearServices();
        engine::Loop::Shutdown();
        engine::Tween::Reset();
        engine::UI::Reset();
        engine::SceneList::Reset();
        engine::Input::Reset();
        engine::Time::timeScale = 1.0f;
        engine::AudioListener::volume = 1.0f;
        engine::AudioListener::pause = false;
    }
    static engine::Node* Root(const char* name) { return engine::SceneManager::Active().CreateRoot(name); }
    // The default step is a power of two, so sums of it are exact: Frames(4) is 0.5 s without
    // rounding.
    static void Frames(int n, float dt = 0.125f) {
        for (int i = 0; i < n; ++i) engine::Loop::Step(dt);
    }
    bool Logged(const std::string& text) const {
        for (const auto& l : log)
            if (l.find(text) != std::string::npos) return true;
        return false;
    }
};
