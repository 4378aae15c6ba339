// The pose model on the real game scenes, where the geometry decides: the
// arms hang from the authored shoulders, the right hands values are within
// reach and judged right, the hands settle on the scenario's attractive
// point, the front seat bounds the reach, and the belt view hands the left
// hand to the belt's free end.
#include "SceneFixture.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Layers.h"
#include "engine/core/Time.h"
#include "engine/gui/GuiService.h"
#include "engine/input/ScriptedInput.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "game/GameManager.h"
#include "game/PoseGeometry.h"
#include "game/RagDollGUI.h"
#include "profile/ProfileManager.h"

using namespace posetest;
using Part = RagDollGUI::SelectedPart;

namespace {

struct SceneCase {
    const char* scene;
    int gender;
    bool scenarioA;
    int restingPoint;   // the attractive point the right hands value lies on
};

const SceneCase kScenes[] = {
    {"Altuvo_Male", 1, true, 1},
    {"Altuvo_Female", 2, true, 1},
    {"Altuvo_Male_Alt", 1, false, 2},
    {"Altuvo_Female_Alt", 2, false, 2},
};

class PoseSceneTest : public SceneFixture, public ::testing::WithParamInterface<SceneCase> {
protected:
    void LoadCase() {
        ProfileManager::gender = GetParam().gender;
        Load(GetParam().scene);
        ProfileManager::gender = GetParam().gender;   // the profile object read the empty store
    }
    // Holds the hands handle at a parameter for a while, then lets go; the
    // flags are those of the frame after the release, judged on what the
    // hand could reach.
    void DragHandsTo(const glm::vec2& value, int frames = 120) {
        RagDollGUI::selected = Part::Hands;
        for (int i = 0; i < frames; ++i) {
            RagdollManager::handsAlpha = value;
            Frames(1);
        }
        RagDollGUI::selected = Part::None;
        Frames(2);
    }
    void BraceBackAndFeet() {
        RagdollManager::backAlpha = 0.0f;
        RagdollManager::feetAlpha = 0.0f;
        Frames(60);
    }
};

std::string CaseName(const ::testing::TestParamInfo<SceneCase>& info) { return info.param.scene; }

} // namespace

TEST_P(PoseSceneTest, StartsInTheMainViewWithTheArmsHangingFromTheAuthoredShoulders) {
    LoadCase();
    EXPECT_EQ(GameManager::firstGameVersion, GetParam().scenarioA);
    engine::Camera* camera = engine::Camera::Main();
    ASSERT_NE(camera, nullptr);
    ExpectNear(camera->node->GetPosition(), CameraManager::cameraMainView->GetPosition());
    EXPECT_EQ(CameraManager::alfaBelt, 1.0f);

    // Bent all the way, the shoulders still sit where the rig put them on
    // the upper spine: the joints were configured from the authored pose.
    const engine::Node* base = rm->basePosition;
    const glm::vec3 authored = base->Find("Bip001 L UpperArm")->localPosition - base->Find("Bip001 Spine1")->localPosition;
    const glm::quat spine1Authored = base->Find("Bip001 Spine1")->localRotation;
    BraceBackAndFeet();
    const glm::vec3 now = rm->back[2]->InverseTransformPoint(rm->leftUpperArm->GetPosition());
    ExpectNear(now, glm::inverse(spine1Authored) * authored, 0.02f);
    EXPECT_GT(rm->back[3]->GetPosition().z, base->Find("Bip001 Head")->GetPosition().z + 0.1f) << "the head went forward";
}

TEST_P(PoseSceneTest, TheRightHandsValueIsReachableAndJudgedRightButNotATenthAway) {
    LoadCase();
    BraceBackAndFeet();
    EXPECT_TRUE(RagdollManager::backInRightPosition);
    EXPECT_TRUE(RagdollManager::feetInRightPosition);
    const glm::vec2 right{rm->HandsRightValue()};
    struct Case {
        glm::vec2 offset;
        bool right;
    } cases[] = {
        {{0.0f, 0.0f}, true}, {{0.0f, 0.1f}, false}, {{0.0f, -0.1f}, false}, {{0.0f, 0.0f}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.offset.x << " " << c.offset.y);
        DragHandsTo(right + c.offset);
        EXPECT_EQ(RagdollManager::handsInRightPosition, c.right)
            << "target local z " << rm->leftHandTarget->localPosition.z;
        // Within reach the parameter keeps the dragged value.
        EXPECT_NEAR(RagdollManager::handsAlpha.x, right.x + c.offset.x, 2e-3f);
        EXPECT_NEAR(RagdollManager::handsAlpha.y, right.y + c.offset.y, 2e-3f);
    }
}

TEST_P(PoseSceneTest, InTheBracePositionTheHandsRestOnTheScenariosAttractivePoint) {
    LoadCase();
    BraceBackAndFeet();
    DragHandsTo(glm::vec2(rm->HandsRightValue()));
    Frames(30);
    const bool first = GetParam().restingPoint == 1;
    const engine::Node* point = first ? rm->attractivePoint : rm->attractivePoint2;
    const glm::vec3 T = RagdollManager::targetPointLeftHand;
    EXPECT_NEAR(T.y, point->GetPosition().y, 2e-3f);
    EXPECT_NEAR(T.z, point->GetPosition().z, 2e-3f);
    // With the back bent a point draws the hands fully when the target sits
    // on it and less out to 0.3 (first point) or 0.15 (second); the two
    // points of one scene may both draw.
    auto weight = [&](const engine::Node* p, float range) {
        const glm::vec3 a = p->GetPosition();
        const float d = std::sqrt((T.y - a.y) * (T.y - a.y) + (T.z - a.z) * (T.z - a.z));
        return std::clamp(1.0f - std::min(d, range) / range, 0.0f, 1.0f);
    };
    const float w1 = weight(rm->attractivePoint, 0.3f), w2 = weight(rm->attractivePoint2, 0.15f);
    EXPECT_NEAR(first ? w1 : w2, 1.0f, 0.02f);
    const float s = w1 * rm->displaceHandUp + w2 * rm->displaceHandDown;
    EXPECT_NEAR(rm->leftHand->GetPosition().x, T.x + s, 2e-3f);
    EXPECT_NEAR(rm->rightHand->GetPosition().x, T.x + 0.7f - s, 2e-3f);
    // The second point's orientation is blended last: resting on it, or
    // away from it, the left hand takes the resting point's orientation.
    if (!first || w2 == 0.0f) ExpectSameRotation(rm->leftHand->GetRotation(), point->GetRotation(), 1e-3f);
}

TEST_P(PoseSceneTest, InTheBeltViewTheLeftHandHoldsTheBeltAndScenarioBSitsUp) {
    LoadCase();
    BraceBackAndFeet();
    CameraManager::ChangeMode(CameraManager::Mode::Belt, false);
    Frames(70);
    EXPECT_EQ(CameraManager::alfaBelt, 0.0f);
    ExpectNear(engine::Camera::Main()->node->GetPosition(), CameraManager::cameraBeltView->GetPosition());
    ExpectNear(rm->leftHand->GetPosition(), rm->leftHandTarget_BeltFree->GetPosition());
    ExpectSameRotation(rm->leftHand->GetRotation(), rm->leftHandTarget_BeltFree->GetRotation(), 1e-4f);
    // The spine bends from s = 0.4 in scenario B, fully in A; the flag only
    // looks at the parameter.
    const float s = GetParam().scenarioA ? 0.0f : 0.4f;
    const float a = rm->backRotationValues.x + (rm->backRotationValues.y - rm->backRotationValues.x) * s;
    ExpectSameRotation(rm->back[1]->localRotation, PoseGeometry::R(a, PoseGeometry::Left()) * rm->spineStartRotation, 1e-4f);
    EXPECT_TRUE(RagdollManager::backInRightPosition);

    CameraManager::ChangeMode(CameraManager::Mode::Main, false);
    Frames(70);
    EXPECT_EQ(CameraManager::alfaBelt, 1.0f);
    EXPECT_GT(glm::distance(rm->leftHand->GetPosition(), rm->leftHandTarget_BeltFree->GetPosition()), 0.1f);
}

INSTANTIATE_TEST_SUITE_P(Scenes, PoseSceneTest, ::testing::ValuesIn(kScenes), CaseName);

TEST_F(SceneFixture, TheSeatInFrontStopsTheHandsShortOfTheirReach) {
    ProfileManager::gender = 1;
    Load("Altuvo_Male");
    RagdollManager::backAlpha = 0.0f;
    Frames(60);
    // The target's across position is scene content; put it in front of the
    // seat's backrest so the reach ray runs into it.
    engine::Node* frontSeat = Find("Row_Front_Seat1");
    ASSERT_NE(frontSeat, nullptr);
    glm::vec3 p = rm->leftHandTarget->GetPosition();
    rm->leftHandTarget->SetPosition({frontSeat->GetPosition().x, p.y, p.z});

    RagDollGUI::selected = Part::Hands;
    for (int i = 0; i < 120; ++i) {
        RagdollManager::handsAlpha = {0.3f, 0.0f};   // high and as far forward as the table goes
        Frames(1);
    }
    ASSERT_NE(rm->hit.collider, nullptr);
    EXPECT_EQ(rm->hit.collider->node->layer, engine::Layers::Find("Limits"));
    const glm::vec3 T = RagdollManager::targetPointLeftHand;
    const glm::vec3 c = rm->centerPoint;
    EXPECT_LT(glm::distance(T, c), rm->armLength - 0.05f) << "stopped by the seat, not by the arm";
    EXPECT_NEAR(glm::distance(T, c), rm->hit.distance, 0.01f);
    EXPECT_LT(T.z, rm->hit.point.z + 1e-3f);

    RagDollGUI::selected = Part::None;
    Frames(1);
    EXPECT_GT(RagdollManager::handsAlpha.y, 0.1f) << "the handle snaps back to what the hand can reach";
}

TEST_F(SceneFixture, ScriptedDragsOfTheFourHandlesPoseThePassengerAndTurnTheFlagsOn) {
    ProfileManager::gender = 1;
    Load("Altuvo_Male");
    MainScreen::allowInteraction = true;
    engine::ScriptedInput script;
    engine::GuiService::ConnectScript(script);
    engine::Loop::AddService(&script);
    struct Unplug {
        engine::ScriptedInput* s;
        ~Unplug() { engine::Loop::RemoveService(s); }
    } unplug{&script};
    Frames(30);   // the handles have been drawn, so their names resolve
    EXPECT_FALSE(RagdollManager::backInRightPosition);
    EXPECT_FALSE(RagdollManager::feetInRightPosition);
    EXPECT_FALSE(RagdollManager::handsInRightPosition);

    auto run = [&](const std::string& command, float seconds) {
        script.Load("at " + std::to_string(engine::Time::time + 0.05) + " " + command + "\n");
        Frames(static_cast<int>(seconds * 60.0f) + 12);
        ASSERT_TRUE(script.Finished()) << command;
    };
    // Left bends the back, right tucks the feet back: both past their ends.
    run("drag @Head -250 0 1", 1.0f);
    EXPECT_EQ(RagdollManager::backAlpha, 0.0f);
    EXPECT_TRUE(RagdollManager::backInRightPosition);
    run("drag @Feet 150 0 1", 1.0f);
    EXPECT_EQ(RagdollManager::feetAlpha, 0.0f);
    EXPECT_TRUE(RagdollManager::feetInRightPosition);
    Frames(30);   // the trunk settles

    // The hands handle, dragged to the right value at 1 pixel per step of the table.
    const glm::vec2 r{rm->HandsRightValue()};
    const glm::vec2 h = RagdollManager::handsAlpha;
    const int dx = static_cast<int>(std::lround((r.y - h.y) / 0.0035f));
    const int dy = static_cast<int>(std::lround((r.x - h.x) / 0.0027f));
    run("drag @Hands " + std::to_string(dx) + " " + std::to_string(dy) + " 1", 1.0f);
    EXPECT_TRUE(RagdollManager::handsInRightPosition)
        << "hands " << RagdollManager::handsAlpha.x << " " << RagdollManager::handsAlpha.y;

    // Holding the belt handle takes the camera to the belt and the left hand
    // to the belt's free end; letting go brings both back.
    script.Load("at " + std::to_string(engine::Time::time + 0.05) + " press @Belt\n");
    Frames(5);
    script.Load("at " + std::to_string(engine::Time::time + 0.05) + " move 700 300\n");
    Frames(70);
    EXPECT_EQ(CameraManager::mode, CameraManager::Mode::Belt);
    EXPECT_EQ(CameraManager::alfaBelt, 0.0f);
    ExpectNear(rm->leftHand->GetPosition(), rm->leftHandTarget_BeltFree->GetPosition());
    script.Load("at " + std::to_string(engine::Time::time + 0.05) + " release\n");
    Frames(75);
    EXPECT_EQ(CameraManager::mode, CameraManager::Mode::Main);
    EXPECT_EQ(CameraManager::alfaBelt, 1.0f);
    EXPECT_TRUE(RagdollManager::handsInRightPosition && RagdollManager::backInRightPosition &&
                RagdollManager::feetInRightPosition);
}
