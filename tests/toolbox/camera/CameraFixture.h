/*
 * Gives the camera and face cases an empty scene to build in and a clock they step by hand. SetUp
 * registers the component types, activates the scene and hooks in the tween service and the log
 * sink. Root and MainCamera then add to that scene, Frames drives the loop and Logged searches
 * what was written. Some cases call TearDown and SetUp themselves to start over in a new scene.
 */
#pragma once
// A scene built by code with the tween service, a main camera helper and the
// log captured; every case starts from a fresh scene, clock and random state.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Log.h"
#include "engine/core/Loop.h"
#include "engine/core/Node.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/audio/AudioComponents.h"
#include "engine/render/RenderComponents.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenService.h"
#include "toolbox/presentation/CameraPath.h"
#include "toolbox/presentation/PresentationComponents.h"

struct CameraTest : ::testing::Test {
    engine::TweenService tweens;
    std::vector<std::string> log;
    engine::Log::Sink previousSink;

    void SetUp() override {
        engine::Time::Reset();
        // The fixed seed makes random blinks and glances repeat from run to run. A case that wants
        // another seed must set it after SetUp.
        engine::Random::InitState(1);
        engine::RegisterRenderComponents();
        engine::RegisterAudioComponents();
        ostrane::toolbox::RegisterPresentationComponents();
        // This pointer is static and can outlast the scene its path lives in, so it is cleared
        // before and after a case.
        ostrane::toolbox::camerasystem::CameraPath::enabledSplineController = nullptr;
        engine::SceneManager::SetActive(std::make_unique<engine::Scene>("Camera"));
        engine::Loop::AddService(&tweens);
        previousSink = engine::Log::SetSink([this](engine::Log::Level, std::string_view m) { log.emplace_back(m); });
    }
    void TearDown() override {
        engine::Log::SetSink(previousSink);
        engine::Loop::ClearServices();
        engine::Loop::Shutdown();
        engine::Tween::Reset();
        engine::Time::Reset();
        ostrane::toolbox::camerasystem::CameraPath::enabledSplineController = nullptr;
    }
    // Static, so that the rig builders outside the fixture can use it. It needs the active scene
    // that SetUp makes.
    static engine::Node* Root(const std::string& name, const glm::vec3& position = glm::vec3(0.0f)) {
        engine::Node* n = engine::SceneManager::Active().CreateRoot(name);
        n->localPosition = position;
        return n;
    }
    static engine::Camera* MainCamera() {
        engine::Node* n = Root("Main Camera");
        n->tag = "MainCamera";
        return n->AddComponent<engine::Camera>();
    }
    // With the default step, 50 frames make one second.
    static void Frames(int n, float dt = 0.02f) {
        for (int i = 0; i < n; ++i) engine::Loop::Step(dt);
    }
    // Matches any part of a message and counts a message once, however often the text occurs in
    // it.
    int Logged(const std::string& text) const {
        int count = 0;
        for (const auto& l : log)
            if (l.find(text) != std::string::npos) ++count;
        return count;
    }
};

inline void ExpectVec(const glm::vec3& actual, const glm::vec3& expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}
