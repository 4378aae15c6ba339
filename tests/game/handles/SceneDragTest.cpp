// Scripted drags on the real game scene, headless as the game runs: the
// first scene, then "Altuvo_Male" started the way a development run starts
// it. Each drag aims at the handle's named icon, so these also check that
// the scene's body points put the handles where a press finds them.
#include <string>

#include <glm/glm.hpp>

#include "engine/core/Loop.h"
#include "engine/core/Node.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/gui/GUI.h"
#include "engine/gui/GuiService.h"
#include "engine/input/ScriptedInput.h"
#include "engine/platform/Platform.h"
#include "game/BeltManager.h"
#include "game/CameraManager.h"
#include "game/RagDollGUI.h"
#include "game/RagdollManager.h"
#include "menu/MainScreen.h"
#include "tests/support/GameSceneTest.h"

namespace {

using Part = RagDollGUI::SelectedPart;

class SceneDragTest : public GameSceneTest {
protected:
    void SetUp() override {
        GameSceneTest::SetUp();
        engine::GuiService::ConnectScript(script);
        engine::Loop::AddService(&script);

        // As a development run with --scene starts.
        engine::Platform::isEditor = true;
        LoadGameScene("Altuvo_Male");
        engine::Node* ragdoll = engine::SceneManager::Active().FindAnywhere("Ragdoll");
        ASSERT_NE(ragdoll, nullptr);
        pose = ragdoll->GetComponent<RagdollManager>();
        ASSERT_NE(pose, nullptr);
        Seconds(3.0f);   // past the scene's fade-in, the camera resting on the main view
        ASSERT_TRUE(MainScreen::allowInteraction);
        ASSERT_FLOAT_EQ(CameraManager::alfaBelt, 1.0f);
    }
    void TearDown() override {
        engine::Loop::RemoveService(&script);
        GameSceneTest::TearDown();
    }

    // Runs "drag @name dx dy seconds" to its release, plus a few frames for
    // the smoothed pose to settle.
    void Drag(const char* name, float dx, float dy, float seconds = 0.5f, float settle = 0.5f) {
        ASSERT_TRUE(engine::GUI::FindNamedRect(name).has_value()) << name << " is not drawn";
        script.Load("at " + std::to_string(engine::Time::time + 0.05) + " drag @" + name + " " +
                    std::to_string(dx) + " " + std::to_string(dy) + " " + std::to_string(seconds));
        for (int f = 0; f < 600 && !script.Finished(); ++f) engine::Loop::Step(kFrame);
        ASSERT_TRUE(script.Finished());
        Seconds(settle);
        EXPECT_EQ(RagDollGUI::selected, Part::None);
    }

    engine::ScriptedInput script;
    RagdollManager* pose = nullptr;
};

} // namespace

TEST_F(SceneDragTest, DraggingTheBackLeftBendsTheTrunkForward) {
    const glm::vec3 head = pose->back[3]->GetPosition();
    Drag("Head", -140, 0);
    EXPECT_EQ(RagdollManager::backAlpha, 0.0f);
    EXPECT_TRUE(RagdollManager::backInRightPosition);
    const glm::vec3 bent = pose->back[3]->GetPosition();
    EXPECT_GT(bent.z - head.z, 0.1f) << "the head goes forward";
    EXPECT_LT(bent.y - head.y, -0.05f) << "and down";
    EXPECT_TRUE(RagDollGUI::modified[static_cast<std::size_t>(Part::Head)]);
}

TEST_F(SceneDragTest, DraggingTheFeetRightTucksThemBack) {
    const float before = pose->leftFoot->localPosition.z;
    Drag("Feet", 70, 0);
    EXPECT_EQ(RagdollManager::feetAlpha, 0.0f);
    EXPECT_TRUE(RagdollManager::feetInRightPosition);
    EXPECT_NEAR(pose->leftFoot->localPosition.z, pose->feetValues.x, 1e-3f);
    EXPECT_LT(pose->leftFoot->localPosition.z, before);
    EXPECT_TRUE(RagDollGUI::modified[static_cast<std::size_t>(Part::Feet)]);
}

TEST_F(SceneDragTest, DraggingTheHandsMovesTheLeftHand) {
    const glm::vec3 hand = pose->leftHand->GetPosition();
    const glm::vec2 alpha = RagdollManager::handsAlpha;
    Drag("Hands", -75, 100, 1.0f, 1.0f);
    EXPECT_GT(glm::distance(pose->leftHand->GetPosition(), hand), 0.05f);
    EXPECT_NE(RagdollManager::handsAlpha, alpha);
    EXPECT_TRUE(RagDollGUI::modified[static_cast<std::size_t>(Part::Hands)]);
}

TEST_F(SceneDragTest, DraggingTheBeltGoesToTheBeltViewAndTheReleaseComesBack) {
    auto* beltManager = engine::SceneManager::Active().FindAnywhere("SeatBelt")->GetComponent<BeltManager>();
    ASSERT_NE(beltManager, nullptr);
    engine::Node* buckle = beltManager->belt->Child(beltManager->belt->ChildCount() / 2);
    const glm::vec3 low = buckle->GetPosition();

    script.Load("at " + std::to_string(engine::Time::time + 0.05) + " drag @Belt 100 0 1.5");
    Seconds(1.3f);
    EXPECT_EQ(RagDollGUI::selected, Part::Belt);
    EXPECT_EQ(CameraManager::mode, CameraManager::Mode::Belt);
    EXPECT_FLOAT_EQ(CameraManager::alfaBelt, 0.0f) << "a 1 s blend, ended";
    Seconds(0.5f);
    ASSERT_TRUE(script.Finished());
    EXPECT_EQ(RagDollGUI::selected, Part::None);
    EXPECT_NEAR(BeltManager::alpha, 0.5f, 1e-3f);
    EXPECT_TRUE(BeltManager::IsCorrectlyWorn(BeltManager::alpha));
    EXPECT_GT(glm::distance(buckle->GetPosition(), low), 0.02f) << "the belt left its low shape";
    EXPECT_EQ(CameraManager::mode, CameraManager::Mode::Main);
    Seconds(1.1f);
    EXPECT_FLOAT_EQ(CameraManager::alfaBelt, 1.0f);
}

TEST_F(SceneDragTest, FlagsTurnOnAtTheBraceThresholds) {
    // Each step is a drag from where the last left the parameter. Back from
    // 0.78 at 0.006 per pixel, feet from 0.45 at 0.007, belt from 0 at 0.005.
    struct Step {
        const char* handle;
        float dx;
        float (*value)();
        float expected;
        bool (*flag)();
        bool on;
    } steps[] = {
        {"Head", -113, [] { return RagdollManager::backAlpha; }, 0.102f,
         [] { return RagdollManager::backInRightPosition; }, false},
        {"Head", -1, [] { return RagdollManager::backAlpha; }, 0.096f,
         [] { return RagdollManager::backInRightPosition; }, true},
        {"Feet", 49, [] { return RagdollManager::feetAlpha; }, 0.107f,
         [] { return RagdollManager::feetInRightPosition; }, false},
        {"Feet", 2, [] { return RagdollManager::feetAlpha; }, 0.093f,
         [] { return RagdollManager::feetInRightPosition; }, true},
        {"Belt", 39, [] { return BeltManager::alpha; }, 0.195f,
         [] { return BeltManager::IsCorrectlyWorn(BeltManager::alpha); }, false},
        {"Belt", 2, [] { return BeltManager::alpha; }, 0.205f,
         [] { return BeltManager::IsCorrectlyWorn(BeltManager::alpha); }, true},
        {"Belt", 118, [] { return BeltManager::alpha; }, 0.795f,
         [] { return BeltManager::IsCorrectlyWorn(BeltManager::alpha); }, true},
        {"Belt", 2, [] { return BeltManager::alpha; }, 0.805f,
         [] { return BeltManager::IsCorrectlyWorn(BeltManager::alpha); }, false},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << s.handle << " by " << s.dx);
        // The belt view hides the body handles' icons but keeps them named;
        // wait for the camera to come back anyway, as a player would.
        Drag(s.handle, s.dx, 0, 0.3f, 1.2f);
        EXPECT_NEAR(s.value(), s.expected, 1e-4f);
        EXPECT_EQ(s.flag(), s.on);
    }
}
