#pragma once
// A game scene run headless as the game runs it (the first scene, then the
// game scene), with a throwaway data folder and a research server nobody
// answers on. The avatar follows the scene: the pose model reads the
// profile's gender for its right hands values.
#include <string>
#include <vector>

#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/physics/Rigidbody.h"
#include "game/RagdollManager.h"
#include "profile/ProfileManager.h"
#include "tests/support/GameSceneTest.h"

namespace scenetest {

inline const std::vector<std::string> kGameScenes = {"Altuvo_Male", "Altuvo_Female", "Altuvo_Male_Alt",
                                                    "Altuvo_Female_Alt"};

inline bool IsMale(const std::string& scene) { return scene.rfind("Altuvo_Male", 0) == 0; }
inline bool IsScenarioB(const std::string& scene) { return scene.size() > 4 && scene.substr(scene.size() - 4) == "_Alt"; }

class GameSceneFixture : public GameSceneTestOn<::testing::TestWithParam<std::string>> {
protected:
    // The first scene, then the game scene of the test's parameter, played by
    // its avatar; the scene has had its first frame when this returns.
    void Load() {
        const std::string& scene = GetParam();
        engine::SceneManager::LoadScene("Start");
        ProfileManager::gender = IsMale(scene) ? 1 : 2;
        Reload();
    }
    // The game scene again, as a scene change brings it back.
    void Reload() {
        const std::string& scene = GetParam();
        engine::SceneManager::LoadScene(scene);
        ASSERT_EQ(engine::SceneManager::ActiveName(), scene);
        ragdollNode = Find("CrashManager/Ragdoll");
        ASSERT_NE(ragdollNode, nullptr);
        rm = ragdollNode->GetComponent<RagdollManager>();
        ASSERT_NE(rm, nullptr);
        Frames(1);
    }
    void Seconds(float s) { Frames(static_cast<int>(s * 60.0f + 0.5f)); }
    // By path from a scene root (the passenger's stored copy has the same names).
    engine::Node* Find(const char* path) const { return engine::SceneManager::Active().Find(path); }
    std::vector<engine::Rigidbody*> Bodies() const {
        std::vector<engine::Rigidbody*> out;
        for (auto& root : engine::SceneManager::Active().Roots()) {
            auto found = root->GetComponentsInChildren<engine::Rigidbody>();
            out.insert(out.end(), found.begin(), found.end());
        }
        return out;
    }

    engine::Node* ragdollNode = nullptr;
    RagdollManager* rm = nullptr;
};

} // namespace scenetest
