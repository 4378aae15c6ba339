#pragma once
// A small seated passenger built in code with the bone and anchor names the
// pose model looks for, laid out flat under "Ragdoll" like the game's rig.
// World: root at (0, 0, -6), facing +z; left shoulder at (-0.2, 1, -6),
// left hand 0.5 below it (so armLength becomes 0.44).
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "engine/core/Loop.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "game/CameraManager.h"
#include "game/GameManager.h"
#include "game/PoseGeometry.h"
#include "game/RagDollGUI.h"
#include "game/RagdollManager.h"
#include "profile/ProfileManager.h"
#include "PoseExpect.h"

namespace posetest {

using engine::Node;

constexpr float kDt = 1.0f / 60.0f;

// Names and local poses only: the stored copy carries no bodies.
inline void CloneTree(const Node& from, Node& to) {
    to.localPosition = from.localPosition;
    to.localRotation = from.localRotation;
    for (const auto& child : from.Children()) CloneTree(*child, *to.CreateChild(child->name));
}

class PoseFixture : public ::testing::Test {
protected:
    void SetUp() override {
        engine::SceneManager::SetActive(std::make_unique<engine::Scene>("Passenger"));
        CameraManager::alfaBelt = 1.0f;   // the camera rests in the main view
        Build();
    }
    void TearDown() override {
        engine::Loop::Shutdown();
        engine::Physics::Reset();
    }

    Node* Bone(const char* name, const glm::vec3& local, bool body = true, bool collider = false) {
        Node* n = root->CreateChild(name);
        n->localPosition = local;
        if (body) n->AddComponent<engine::Rigidbody>()->useGravity = false;
        if (collider) n->AddComponent<engine::BoxCollider>()->size = glm::vec3(0.08f);
        return n;
    }

    void Build() {
        engine::Scene& scene = engine::SceneManager::Active();
        root = scene.CreateRoot("Ragdoll");
        root->localPosition = {0.0f, 0.0f, -6.0f};
        pelvis = Bone("Bip001 Pelvis", {0.0f, 0.5f, 0.0f});
        spine = Bone("Bip001 Spine", {0.0f, 0.6f, 0.0f});
        spine->CreateChild("A_Child_Pos_Spine")->localPosition = {0.0f, 0.2f, 0.0f};
        spine1 = Bone("Bip001 Spine1", {0.0f, 0.8f, 0.0f});
        spine1->CreateChild("A_Child_Pos_Spine1")->localPosition = {0.0f, 0.3f, 0.0f};
        head = Bone("Bip001 Head", {0.0f, 1.1f, 0.0f});
        lUpper = Bone("Bip001 L UpperArm", {-0.2f, 1.0f, 0.0f});
        lFore = Bone("Bip001 L Forearm", {-0.2f, 0.75f, 0.0f});
        lHand = Bone("Bip001 L Hand", {-0.2f, 0.5f, 0.0f}, true, true);
        rUpper = Bone("Bip001 R UpperArm", {0.5f, 1.0f, 0.0f});
        rFore = Bone("Bip001 R Forearm", {0.5f, 0.75f, 0.0f});
        rHand = Bone("Bip001 R Hand", {0.5f, 0.5f, 0.0f}, true, true);
        lFoot = Bone("Bip001 L Foot", {-0.1f, 0.1f, 0.3f}, true, true);
        rFoot = Bone("Bip001 R Foot", {0.1f, 0.1f, 0.3f}, true, true);
        // The forearms' scene setting: the right one authored kinematic.
        rFore->GetComponent<engine::Rigidbody>()->isKinematic = true;

        Node* frame = root->CreateChild("HandsFrame");
        target = frame->CreateChild("leftHandTarget");
        target->localPosition = {-0.2f, 0.9f, 0.3f};
        // Attractive points far from every reachable target unless a test
        // moves them, so they weigh nothing.
        attract1 = root->CreateChild("AttractivePoint");
        attract1->localPosition = {-0.2f, 5.0f, 5.0f};
        attract1->localRotation = PoseGeometry::R(30.0f, PoseGeometry::Forward());
        attract2 = root->CreateChild("AttractivePoint2");
        attract2->localPosition = {-0.2f, -5.0f, 5.0f};
        attract2->localRotation = PoseGeometry::R(-50.0f, PoseGeometry::Right());
        beltFree = root->CreateChild("leftHandTarget_BeltFree");
        beltFree->localPosition = {0.1f, 0.45f, 0.25f};
        beltFree->localRotation = PoseGeometry::R(45.0f, PoseGeometry::Up());

        base = scene.CreateRoot("RagdollBase");
        CloneTree(*root, *base);

        rm = root->AddComponent<RagdollManager>();
        rm->basePosition = base;
    }

    // One frame through the loop (Start on the first).
    void Frame() { engine::Loop::Step(kDt); }
    // Only the pose model's per-frame update, without the late step.
    void UpdateOnly(float dt = kDt) {
        engine::Time::deltaTime = dt;
        rm->Update();
    }
    glm::vec3 Shoulder() const { return lUpper->GetPosition(); }
    bool Kinematic(const Node* n) const { return n->GetComponent<engine::Rigidbody>()->isKinematic; }
    bool Trigger(const Node* n) const { return n->GetComponent<engine::BoxCollider>()->isTrigger; }

    Node* root = nullptr;
    Node* base = nullptr;
    Node *pelvis = nullptr, *spine = nullptr, *spine1 = nullptr, *head = nullptr;
    Node *lUpper = nullptr, *lFore = nullptr, *lHand = nullptr, *rUpper = nullptr, *rFore = nullptr, *rHand = nullptr;
    Node *lFoot = nullptr, *rFoot = nullptr;
    Node *target = nullptr, *attract1 = nullptr, *attract2 = nullptr, *beltFree = nullptr;
    RagdollManager* rm = nullptr;
};

} // namespace posetest
