#pragma once
// A small game scene for the controller and its overlay: the controller,
// the crash components over a pose model with the three trunk bones and the
// hands target, four region marks, a front seat, the landscape and the sky,
// a main camera and the pointer - the runtime's headless services drive it.
// The pose flags follow from the class-level pose values the test sets
// (Pose), judged by the real pose model every frame.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <string>

#include <glm/glm.hpp>

#include "app/altuvo/CommandLine.h"
#include "app/altuvo/Services.h"
#include "engine/core/FrameService.h"
#include "engine/core/Loop.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/gui/GUI.h"
#include "engine/input/Input.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "game/BeltManager.h"
#include "game/CameraManager.h"
#include "game/CrashManager.h"
#include "game/DamageVisualizer.h"
#include "game/GameManager.h"
#include "game/RagDollGUI.h"
#include "game/RagdollManager.h"
#include "game/ReplayManager.h"
#include "menu/MainScreen.h"
#include "menu/MousePointerManager.h"
#include "profile/ProfileManager.h"
#include "tests/support/FrameInput.h"
#include "tests/support/GameState.h"

namespace crash_test {

class CrashStage : public ::testing::Test {
protected:
    // Hands target local positions inside and outside the brace window.
    static constexpr glm::vec3 kHandsRight{0.0f, 0.95f, 0.25f};
    static constexpr glm::vec3 kHandsWrong{0.0f, 1.2f, 0.1f};

    // Every case starts from the program-start state, also when the whole
    // program runs as one process.
    void SetUp() override { ResetGameClassState(); }

    void Build(const std::string& sceneName) {
        engine::Physics::gravity = glm::vec3(0.0f);
        Services::RegisterComponents();
        CommandLine opts;
        Services::InstallHeadless(opts);
        engine::Loop::AddService(&input);
        engine::Input::SetScreen(1280, 720, 0.0f);
        engine::SceneManager::SetActive(std::make_unique<engine::Scene>(sceneName));
        auto& scene = engine::SceneManager::Active();

        engine::Node* cameraNode = scene.CreateRoot("Main Camera");
        cameraNode->tag = "MainCamera";
        camera = cameraNode->AddComponent<engine::Camera>();
        scene.CreateRoot("Cameras")->AddComponent<CameraManager>();   // runs the camera blends
        scene.CreateRoot("Pointer")->AddComponent<MousePointerManager>();

        engine::Node* crashNode = scene.CreateRoot("CrashManager");
        ragdollNode = crashNode->CreateChild("Ragdoll");
        pelvis = Bone("Bip001 Pelvis", {0, 0.5f, 0});
        spine = Bone("Bip001 Spine", {0, 0.7f, 0});
        spine1 = Bone("Bip001 Spine1", {0, 0.9f, 0});
        head = Bone("Bip001 Head", {0, 1.2f, 0});
        handsTarget = ragdollNode->CreateChild("leftHandTarget");
        handsTarget->localPosition = kHandsWrong;
        ragdoll = ragdollNode->AddComponent<RagdollManager>();
        crash = crashNode->AddComponent<CrashManager>();
        replay = crashNode->AddComponent<ReplayManager>();

        engine::Node* seat = scene.CreateRoot("Row_Front");
        seat->localPosition = {0.0f, 1.0f, 3.0f};
        seat->tag = "FrontSeat";
        auto* seatBox = seat->AddComponent<engine::BoxCollider>();
        seatBox->size = glm::vec3(1.0f, 1.0f, 0.2f);
        seatBox->isTrigger = true;
        frontSeat = seatBox;

        hills = Scenery("Hills");
        sky = Scenery("Sky");

        engine::Node* gmNode = scene.CreateRoot("GameManager");
        gm = gmNode->AddComponent<GameManager>();
        gm->hills = hills;
        gm->sky = sky;
        gm->frontSeatColliders = {seat};
        const std::array<engine::Node*, 4> regionBones{head, spine1, pelvis, spine};
        for (int r = 0; r < 4; ++r) {
            engine::Node* markNode = regionBones[r]->CreateChild("Damage_" + std::to_string(r));
            markNode->AddComponent<engine::MeshRenderer>();
            marks[r] = markNode->AddComponent<DamageVisualizer>();
            gm->bloodLimbNodes.push_back(markNode);
        }
        Frame();
    }

    void TearDown() override {
        engine::Loop::Shutdown();
        engine::Loop::ClearServices();
        Services::Shutdown();
    }

    engine::Node* Bone(const std::string& name, const glm::vec3& at) {
        engine::Node* n = ragdollNode->CreateChild(name);
        n->localPosition = at;
        n->AddComponent<engine::BoxCollider>()->size = glm::vec3(0.1f);
        n->AddComponent<engine::Rigidbody>();
        return n;
    }
    engine::Node* Scenery(const std::string& name) {
        engine::Node* n = engine::SceneManager::Active().CreateRoot(name);
        n->AddComponent<engine::MeshRenderer>();
        n->AddComponent<engine::Rigidbody>()->isKinematic = true;
        return n;
    }

    // The pose values the pose model judges: back and feet parameters, the
    // belt, and where the hands target rests.
    void Pose(float back, bool handsRight, float feet, float belt) {
        RagdollManager::backAlpha = back;
        RagdollManager::feetAlpha = feet;
        BeltManager::alpha = belt;
        handsTarget->localPosition = handsRight ? kHandsRight : kHandsWrong;
        RagdollManager::targetPointLeftHand = handsTarget->GetPosition();
    }
    void PerfectPose() { Pose(0.0f, true, 0.0f, 0.5f); }

    void Frame(std::function<void()> feed = nullptr) {
        input.next = std::move(feed);
        engine::Loop::Step(dt);
    }
    void Frames(int n) {
        for (int k = 0; k < n; ++k) Frame();
    }
    void RunFor(double seconds) {
        const double until = engine::Time::time + seconds;
        while (engine::Time::time + 1e-6 < until) Frame();
    }
    // Holds the primary button on the named element for one frame (the
    // element's rectangle of the last repaint).
    bool PressOn(const std::string& name, bool release = true) {
        const auto rect = engine::GUI::FindNamedRect(name);
        if (!rect) return false;
        const glm::vec2 at = rect->center();
        Frame([at] {
            engine::Input::MoveMouse(at);
            engine::Input::SetMouseButton(0, true);
        });
        if (release) Frame([] { engine::Input::SetMouseButton(0, false); });
        return true;
    }
    // Presses CRASH; returns the game time of the press frame.
    double PressCrash() {
        MainScreen::allowInteraction = true;
        const auto rect = engine::GUI::FindNamedRect("CRASH");
        EXPECT_TRUE(rect.has_value());
        if (!rect) return -1.0;
        const glm::vec2 at = rect->center();
        Frame([at] {
            engine::Input::MoveMouse(at);
            engine::Input::SetMouseButton(0, true);
        });
        const double pressed = engine::Time::time;
        Frame([] { engine::Input::SetMouseButton(0, false); });
        return pressed;
    }

    float dt = 1.0f / 60.0f;
    FrameInput input;
    engine::Camera* camera = nullptr;
    engine::Node* ragdollNode = nullptr;
    engine::Node* pelvis = nullptr;
    engine::Node* spine = nullptr;
    engine::Node* spine1 = nullptr;
    engine::Node* head = nullptr;
    engine::Node* handsTarget = nullptr;
    engine::Node* hills = nullptr;
    engine::Node* sky = nullptr;
    engine::Collider* frontSeat = nullptr;
    RagdollManager* ragdoll = nullptr;
    CrashManager* crash = nullptr;
    ReplayManager* replay = nullptr;
    GameManager* gm = nullptr;
    std::array<DamageVisualizer*, 4> marks{};
};

} // namespace crash_test
