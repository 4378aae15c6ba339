#pragma once
// A scene with the physics service installed, and small builders for the
// tests of this folder.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Loop.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsComponents.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"

namespace physics_test {

// Counts the trigger notices its node receives.
class TriggerLog : public engine::Component {
public:
    int enter = 0, stay = 0, exit = 0;
    engine::Collider* lastOther = nullptr;
    std::vector<std::string> order;   // "enter", "stay", "exit" as they came
    void OnTriggerEnter(engine::Collider* other) override { Note("enter", other), ++enter; }
    void OnTriggerStay(engine::Collider* other) override { Note("stay", other), ++stay; }
    void OnTriggerExit(engine::Collider* other) override { Note("exit", other), ++exit; }

private:
    void Note(const char* what, engine::Collider* other) {
        order.push_back(what);
        lastOther = other;
    }
};

struct PhysicsTest : ::testing::Test {
    void SetUp() override {
        engine::SceneManager::SetActive(std::make_unique<engine::Scene>("Physics"));
        engine::RegisterPhysicsComponents();
        engine::Physics::Install();
    }
    void TearDown() override {
        engine::Loop::ClearServices();
        engine::Loop::Shutdown();
        engine::Physics::Reset();
    }

    // Frames of exactly one physics step each.
    static void Steps(int n) {
        for (int i = 0; i < n; ++i) engine::Loop::Step(engine::Time::fixedDeltaTime);
    }

    // How far a body falls from rest in n physics steps: the solver takes
    // semi-implicit Euler substeps.
    static float FallDistance(int n) {
        const int parts = engine::Physics::substeps;
        const float h = engine::Time::fixedDeltaTime / static_cast<float>(parts);
        const float k = static_cast<float>(n * parts);
        return -engine::Physics::gravity.y * h * h * k * (k + 1.0f) / 2.0f;
    }

    static engine::Node* Root(const std::string& name, const glm::vec3& position = glm::vec3(0.0f)) {
        engine::Node* n = engine::SceneManager::Active().CreateRoot(name);
        n->localPosition = position;
        return n;
    }

    static engine::BoxCollider* Box(engine::Node* n, const glm::vec3& size, bool trigger = false) {
        auto* c = n->AddComponent<engine::BoxCollider>();
        c->size = size;
        c->isTrigger = trigger;
        return c;
    }

    static engine::Rigidbody* Body(engine::Node* n, float mass = 1.0f, bool kinematic = false) {
        auto* rb = n->AddComponent<engine::Rigidbody>();
        rb->mass = mass;
        rb->isKinematic = kinematic;
        return rb;
    }

    // A static floor whose top face is at y = 0.
    static engine::Node* Floor(const std::string& name = "Floor") {
        engine::Node* n = Root(name, {0.0f, -0.5f, 0.0f});
        Box(n, {40.0f, 1.0f, 40.0f});
        return n;
    }
};

} // namespace physics_test
