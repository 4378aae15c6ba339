#pragma once
// The real game scenes, run headless as the game runs them: the first
// scene, then a game scene, with a throwaway data folder and a research
// server nobody answers on.
#include "engine/core/Node.h"
#include "engine/core/SceneManager.h"
#include "game/CameraManager.h"
#include "game/RagdollManager.h"
#include "menu/MainScreen.h"
#include "tests/support/GameSceneTest.h"
#include "PoseExpect.h"

namespace posetest {

class SceneFixture : public GameSceneTest {
protected:
    // Loads the first scene and then the game scene; the passenger has had
    // its first frame when this returns.
    void Load(const std::string& scene) {
        LoadGameScene(scene);
        engine::Node* ragdoll = engine::SceneManager::Active().FindAnywhere("Ragdoll");
        ASSERT_NE(ragdoll, nullptr);
        rm = ragdoll->GetComponent<RagdollManager>();
        ASSERT_NE(rm, nullptr);
        Frames(1);
    }

    RagdollManager* rm = nullptr;
};

} // namespace posetest
