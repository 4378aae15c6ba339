/*
 * Gives test cases a fresh engine state, a hand-driven loop and tolerant comparisons for vectors
 * and rotations. Setting up resets the clock and makes an empty scene active, then brings in
 * physics and finally redirects the log into a list. Cases add nodes to that scene and step the
 * loop themselves, so nothing advances between explicit steps. A derived fixture that overrides
 * SetUp has to call this one first, because its nodes go into the scene made here. Tearing down
 * puts the earlier log sink back first, since the redirecting one refers to the fixture object.
 */
#pragma once
// A scene built by code, with the physics service and the log captured;
// every case starts from a fresh scene and clock.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Log.h"
#include "engine/core/Loop.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsComponents.h"

struct PoseTest : ::testing::Test {
    std::vector<std::string> log;
    engine::Log::Sink previousSink;

    void SetUp() override {
        engine::Time::Reset();
        engine::SceneManager::SetActive(std::make_unique<engine::Scene>("Poses"));
        engine::RegisterPhysicsComponents();
        engine::Physics::Install();
        previousSink = engine::Log::SetSink([this](engine::Log::Level, std::string_view m) { log.emplace_back(m); });
    }
    void TearDown() override {
        engine::Log::SetSink(previousSink);
        engine::Loop::ClearServices();
        engine::Loop::Shutdown();
        engine::Physics::Reset();
        engine::Time::Reset();
    }
    static engine::Node* Root(const std::string& name, const glm::vec3& position = glm::vec3(0.0f)) {
        engine::Node* n = engine::SceneManager::Active().CreateRoot(name);
        n->localPosition = position;
        return n;
    }
    static void Frames(int n, float dt = 0.02f) {
        for (int i = 0; i < n; ++i) engine::Loop::Step(dt);
    }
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
// Same rotation (q and -q are the same turn).
inline void ExpectRotation(const glm::quat& actual, const glm::quat& expected, float tolerance = 1e-4f) {
    // The absolute value accepts both signs of the quaternion; for unit quaternions it is 1 only
    // when the turns match.
    EXPECT_NEAR(std::abs(glm::dot(actual, expected)), 1.0f, tolerance)
        << "got (" << actual.w << ", " << actual.x << ", " << actual.y << ", " << actual.z << ")";
}
inline glm::quat Euler(float x, float y, float z) { return glm::quat(glm::radians(glm::vec3(x, y, z))); }
