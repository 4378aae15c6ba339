// The content check of the scenes: every scene builds without a complaint,
// the nodes, tags and layers the game code looks up are there and are what
// the code takes them for, every resource a scene or the skin names is
// built, the passenger rests quietly in its seat, the brace position of each
// scenario can be reached and reads as the brace, and a crash in scenario A
// marks the regions that strike the seat in front.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "GameSceneFixture.h"
#include "engine/core/Layers.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneFile.h"
#include "engine/gui/GUISkin.h"
#include "engine/physics/Collider.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Joint.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Texture.h"
#include "game/AdaptCamera.h"
#include "game/BeltManager.h"
#include "game/CameraManager.h"
#include "game/CrashManager.h"
#include "game/DamageVisualizer.h"
#include "game/GameManager.h"
#include "game/RagDollGUI.h"
#include "game/Utility.h"

namespace {

using scenetest::GameSceneFixture;
using scenetest::IsMale;
using scenetest::IsScenarioB;
using scenetest::kGameScenes;

bool Finite(const glm::vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// ---------------------------------------------------------------------------
// Scene files
// ---------------------------------------------------------------------------

TEST(SceneFiles, EverySceneBuildsWithoutAComplaint) {
    Services::RegisterComponents();
    std::vector<std::string> scenes = kGameScenes;
    scenes.insert(scenes.end(), {"Start", "Empty", "Briefing"});
    for (const std::string& name : scenes) {
        SCOPED_TRACE(name);
        auto scene = engine::SceneFile::Load(name);
        ASSERT_NE(scene, nullptr);
        EXPECT_EQ(scene->name, name);
        for (const std::string& e : engine::SceneFile::lastErrors) ADD_FAILURE() << e;
    }
}

// Every node of `root` whose MeshRenderer names a texture, with the path.
void CollectTextures(const engine::Node& root, std::set<std::string>& out) {
    for (auto* r : root.GetComponentsInChildren<engine::MeshRenderer>(true))
        if (!r->texture.empty()) out.insert(r->texture);
}

TEST(SceneFiles, EveryTextureAndSoundTheScenesNameIsBuilt) {
    Services::RegisterComponents();
    std::set<std::string> textures, sounds;
    for (const std::string& name : kGameScenes) {
        auto scene = engine::SceneFile::Load(name);
        ASSERT_NE(scene, nullptr) << name;
        for (auto& root : scene->Roots()) CollectTextures(*root, textures);
        for (auto* gm : scene->Find("GameManager")->GetComponentsInChildren<GameManager>(true))
            for (const std::string* clip : {&gm->crashPath, &gm->planeCruisePath, &gm->SloMo_InPath, &gm->SloMo_OutPath,
                                            &gm->slomoSoundPath})
                sounds.insert(*clip);
    }
    EXPECT_FALSE(textures.empty());
    EXPECT_EQ(sounds.size(), 5u);
    for (const std::string& t : textures) {
        const auto texture = engine::Texture::Load(t);
        EXPECT_TRUE(texture && texture->EnsurePixels()) << t;
    }
    for (const std::string& s : sounds) EXPECT_TRUE(engine::Resources::Find(s, {".wav"})) << s;
}

// ---------------------------------------------------------------------------
// The menu skin
// ---------------------------------------------------------------------------

TEST(MenuSkin, LoadsWithTheStylesTheScreensUse) {
    const auto text = engine::Resources::ReadText("MenuGUI/MenuGUI.json");
    ASSERT_TRUE(text) << "the skin file is not built";
    auto skin = engine::GUISkin::FromJson(*text, "MenuGUI/MenuGUI");
    ASSERT_NE(skin, nullptr);
    ASSERT_GE(skin->customStyles.size(), 8u);   // the screens use custom styles 1, 4, 5, 6 and 7

    // Every background the file names is built and loads.
    const nlohmann::json doc = nlohmann::json::parse(*text);
    std::vector<std::string> backgrounds;
    auto collect = [&](const nlohmann::json& style) {
        for (const char* st : {"normal", "hover", "active", "focused"})
            if (style.contains(st) && style[st].contains("background"))
                backgrounds.push_back(style[st]["background"].get<std::string>());
    };
    for (const char* s : {"box", "label", "button", "window", "textField"}) collect(doc[s]);
    for (const auto& s : doc["customStyles"]) collect(s);
    EXPECT_FALSE(backgrounds.empty());
    for (const std::string& b : backgrounds) {
        const auto texture = engine::Texture::Load(b);
        EXPECT_TRUE(texture && texture->EnsurePixels()) << b;
    }

    // Looks the screens rely on without setting them: framed panels for the
    // box, window, button and text field; the information button's picture;
    // wrapped terms text; picture buttons drawn whole (no nine-slice border).
    for (const engine::GUIStyle* s : {&skin->box, &skin->window, &skin->button, &skin->textField})
        EXPECT_NE(s->normal.background, nullptr) << s->name;
    EXPECT_NE(skin->button.active.background, skin->button.normal.background);
    EXPECT_NE(skin->textField.focused.background, nullptr);
    EXPECT_NE(skin->CustomStyle(7).normal.background, nullptr);
    EXPECT_TRUE(skin->CustomStyle(4).wordWrap);
    EXPECT_TRUE(skin->label.wordWrap);
    for (int i : {1, 5, 6, 7}) {
        const engine::GUIStyle& s = skin->CustomStyle(i);
        EXPECT_EQ(s.border.left + s.border.right + s.border.top + s.border.bottom, 0) << i;
    }
    // Text is readable on its background: the box carries dark text, the
    // window and the button yellow text (red clearly above blue).
    EXPECT_LT(skin->box.normal.textColor.r, 0.3f);
    for (const engine::GUIStyle* s : {&skin->window, &skin->button}) {
        EXPECT_GT(s->normal.textColor.r, 0.8f) << s->name;
        EXPECT_LT(s->normal.textColor.b, 0.2f) << s->name;
    }
}

// ---------------------------------------------------------------------------
// Nodes the code looks up, in every game scene
// ---------------------------------------------------------------------------

class GameScene : public GameSceneFixture {};

TEST_P(GameScene, CameraAnchorsAndTheMainCameraAreWhereTheCameraLooksForThem) {
    Load();
    engine::Node* manager = Find("CameraManager");
    ASSERT_NE(manager, nullptr);
    ASSERT_NE(manager->GetComponent<CameraManager>(), nullptr);
    for (const char* anchor : {"Camera_Main_View", "Camera_Belt_View", "Camera_Replay_View", "Camera_Replay_View_Start",
                               "Camera_Replay_View_End", "Camera_Damage_View", "Camera_Damage_ViewS"})
        EXPECT_NE(Utility::RecursiveSearch(manager, anchor), nullptr) << anchor;
    ASSERT_NE(engine::Camera::Main(), nullptr);
    EXPECT_EQ(engine::Camera::Main()->node->tag, "MainCamera");
    // The main view adapts to the screen's shape.
    EXPECT_NE(Utility::RecursiveSearch(manager, "Camera_Main_View")->GetComponent<AdaptCamera>(), nullptr);
}

TEST_P(GameScene, ThePassengerHasEveryBoneTheCodeNamesInTheShapeItExpects) {
    Load();
    // The trunk: pelvis, spine and upper spine directly below "Ragdoll", the
    // anchors directly below the spine bones.
    for (const char* bone : {"Bip001 Pelvis", "Bip001 Spine", "Bip001 Spine1"})
        EXPECT_NE(ragdollNode->Find(bone), nullptr) << bone;
    EXPECT_NE(ragdollNode->Find("Bip001 Spine/A_Child_Pos_Spine"), nullptr);
    EXPECT_NE(ragdollNode->Find("Bip001 Spine1/A_Child_Pos_Spine1"), nullptr);

    // The pose model found its nodes, and found them in the passenger, not in
    // the stored pose copy that carries the same names.
    const std::vector<std::pair<const char*, engine::Node*>> found = {
        {"Bip001 L Hand", rm->leftHand},        {"Bip001 L Forearm", rm->leftForeArm},
        {"Bip001 L UpperArm", rm->leftUpperArm}, {"Bip001 R Hand", rm->rightHand},
        {"Bip001 R Forearm", rm->rightForeArm},  {"Bip001 R UpperArm", rm->rightUpperArm},
        {"Bip001 L Foot", rm->leftFoot},        {"Bip001 R Foot", rm->rightFoot},
        {"leftHandTarget", rm->leftHandTarget}, {"leftHandTarget_BeltFree", rm->leftHandTarget_BeltFree},
        {"AttractivePoint", rm->attractivePoint}, {"AttractivePoint2", rm->attractivePoint2},
        {"A_Child_Pos_Spine", rm->spine1},      {"A_Child_Pos_Spine1", rm->spine2},
    };
    for (auto [name, n] : found) {
        ASSERT_NE(n, nullptr) << name;
        EXPECT_EQ(n->name, name);
        EXPECT_TRUE(n->IsChildOf(ragdollNode)) << name;
    }
    for (int i = 0; i < 4; ++i) {
        ASSERT_NE(rm->back[i], nullptr) << i;
        EXPECT_EQ(rm->back[i]->Parent(), ragdollNode) << rm->back[i]->name;
    }
    // Thighs and calves make a whole body.
    for (const char* bone : {"Bip001 L Thigh", "Bip001 R Thigh", "Bip001 L Calf", "Bip001 R Calf", "Bip001 Head"})
        EXPECT_NE(Utility::RecursiveSearch(ragdollNode, bone), nullptr) << bone;

    // The crash finds the pose model on "Ragdoll" below its own node.
    engine::Node* crash = Find("CrashManager");
    ASSERT_NE(crash, nullptr);
    EXPECT_EQ(Utility::RecursiveSearch(crash, "Ragdoll"), ragdollNode);
    EXPECT_EQ(CrashManager::body, rm);
}

TEST_P(GameScene, EveryBoneIsABodyWithOneColliderAndItsJointHoldsAnotherBone) {
    Load();
    const std::vector<engine::Rigidbody*> bodies = ragdollNode->GetComponentsInChildren<engine::Rigidbody>();
    EXPECT_EQ(bodies.size(), 16u);   // pelvis, spine, upper spine, head, and three bones per limb
    std::set<std::string> names;
    for (engine::Rigidbody* rb : bodies) {
        engine::Node* n = rb->node;
        SCOPED_TRACE(n->name);
        names.insert(n->name);
        EXPECT_EQ(n->Parent(), ragdollNode);
        // The replay and the pose model flip the trigger flag of the collider
        // on the body's own node: there must be exactly one.
        int own = 0;
        for (auto& c : n->Components())
            if (dynamic_cast<engine::Collider*>(c.get())) ++own;
        EXPECT_EQ(own, 1);
        if (n->name == "Bip001 Pelvis") continue;   // held; every other bone hangs on a joint
        auto* joint = n->GetComponent<engine::Joint>();
        ASSERT_NE(joint, nullptr);
        engine::Rigidbody* other = joint->ConnectedRigidbody();
        ASSERT_NE(other, nullptr);
        EXPECT_NE(other, rb);
        EXPECT_EQ(other->node->Parent(), ragdollNode) << "joined to " << other->node->name;
    }
    EXPECT_EQ(names.size(), bodies.size()) << "bone names repeat";
}

TEST_P(GameScene, TheStoredPoseCopyMatchesThePassengerNodeForNode) {
    Load();
    ASSERT_NE(rm->basePosition, nullptr);
    EXPECT_FALSE(rm->basePosition->IsChildOf(ragdollNode));
    // PasteTransforms finds each stored node by name below the passenger:
    // every name must lead to the passenger's node of that name, and the
    // copy must hold every bone and anchor the pose model moves.
    const auto stored = Utility::CopyTransforms(rm->basePosition);
    std::set<std::string> storedNames;
    for (const auto& m : stored) {
        if (m.name == rm->basePosition->name) continue;
        storedNames.insert(m.name);
        engine::Node* target = Utility::RecursiveSearch(ragdollNode, m.name);
        ASSERT_NE(target, nullptr) << m.name;
        EXPECT_EQ(target->name, m.name);
    }
    for (auto& child : ragdollNode->Children()) EXPECT_TRUE(storedNames.count(child->name)) << child->name;
    EXPECT_TRUE(storedNames.count("A_Child_Pos_Spine"));
    EXPECT_TRUE(storedNames.count("A_Child_Pos_Spine1"));
}

TEST_P(GameScene, TheFrontSeatCollidersAreTaggedOnTheLimitsLayerAndStartAsTriggers) {
    Load();
    GameManager* gm = Find("GameManager")->GetComponent<GameManager>();
    ASSERT_NE(gm, nullptr);
    ASSERT_FALSE(gm->frontSeatColliders.empty());
    const int limits = engine::Layers::Find("Limits");
    ASSERT_GE(limits, 0);
    for (engine::Node* n : gm->frontSeatColliders) {
        ASSERT_NE(n, nullptr);
        SCOPED_TRACE(n->name);
        EXPECT_EQ(n->tag, "FrontSeat");
        EXPECT_EQ(n->layer, limits);
        auto* c = n->GetComponent<engine::Collider>();
        ASSERT_NE(c, nullptr);
        EXPECT_TRUE(c->isTrigger);
        EXPECT_EQ(c->AttachedRigidbody(), nullptr);   // fixed to the cabin
        EXPECT_GT(n->GetPosition().z, rm->back[0]->GetPosition().z);   // ahead of the passenger
    }
}

TEST_P(GameScene, FourRegionMarksRideOnThePassengerInRegionOrder) {
    Load();
    GameManager* gm = Find("GameManager")->GetComponent<GameManager>();
    ASSERT_NE(gm, nullptr);
    const char* bones[4] = {"Bip001 Head", "Bip001 L Forearm", "Bip001 Pelvis", "Bip001 L Calf"};
    for (int r = 0; r < 4; ++r) {
        SCOPED_TRACE(r);
        DamageVisualizer* mark = gm->bloodLimbs[static_cast<std::size_t>(r)];
        ASSERT_NE(mark, nullptr);
        EXPECT_EQ(mark->node->Parent()->name, bones[r]);
        auto* c = mark->node->GetComponent<engine::Collider>();
        ASSERT_NE(c, nullptr);
        EXPECT_TRUE(c->isTrigger);
        ASSERT_NE(c->AttachedRigidbody(), nullptr);
        EXPECT_EQ(c->AttachedRigidbody()->node->name, bones[r]);
        ASSERT_NE(mark->controlledMaterial, nullptr);
        EXPECT_EQ(mark->controlledMaterial->shader, engine::ShaderKind::Transparent);
        EXPECT_FLOAT_EQ(mark->controlledMaterial->color.a, 0.0f);   // invisible until a mark is made
    }
}

TEST_P(GameScene, TheBeltHasItsKeyShapesAndTheHandlesTheirPoints) {
    Load();
    engine::Node* beltNode = Find("SeatBelt");
    ASSERT_NE(beltNode, nullptr);
    BeltManager* belt = beltNode->GetComponent<BeltManager>();
    ASSERT_NE(belt, nullptr);
    for (engine::Node* root : {belt->belt, belt->beltUp, belt->beltUp2, belt->beltMid, belt->beltLow}) {
        ASSERT_NE(root, nullptr);
        EXPECT_EQ(root->Parent(), beltNode);
    }
    ASSERT_GE(belt->belt_Child.size(), 5u);
    for (auto* shape : {&belt->beltUp_Child, &belt->beltUp2_Child, &belt->beltMid_Child, &belt->beltLow_Child})
        EXPECT_GE(shape->size(), belt->belt_Child.size());

    RagDollGUI* handles = Find("RagDollGUI")->GetComponent<RagDollGUI>();
    ASSERT_NE(handles, nullptr);
    for (engine::Node* p : {handles->handPoint, handles->backPoint, handles->feetPoint}) {
        ASSERT_NE(p, nullptr);
        EXPECT_TRUE(p->IsChildOf(ragdollNode)) << p->name;
    }
    ASSERT_NE(handles->beltPoint, nullptr);
    EXPECT_TRUE(handles->beltPoint->IsChildOf(belt->belt));

    // The landscape and the sky carry the bodies the reset makes kinematic;
    // the sky draws the scrolling sky texture.
    GameManager* gm = Find("GameManager")->GetComponent<GameManager>();
    for (engine::Node* n : {gm->hills, gm->sky}) {
        ASSERT_NE(n, nullptr);
        ASSERT_NE(n->GetComponent<engine::Rigidbody>(), nullptr) << n->name;
        EXPECT_TRUE(n->GetComponent<engine::Rigidbody>()->isKinematic) << n->name;
    }
    ASSERT_NE(gm->skyMaterial, nullptr);
    EXPECT_EQ(gm->skyMaterial->shader, engine::ShaderKind::Sky);
    EXPECT_NE(gm->skyMaterial->mainTexture, nullptr);
    EXPECT_FLOAT_EQ(gm->crashTime, 2.0f);
    EXPECT_GT(gm->crashCurve.Length(), 1u);
}

// ---------------------------------------------------------------------------
// The passenger in its seat
// ---------------------------------------------------------------------------

// A first scene starts with the trunk at the bent end (the smoothed back
// parameter starts at 0) and straightens; through that and after it every
// body stays finite and inside the passenger's seat space, and once
// straightened the passenger rests.
TEST_P(GameScene, TwoSecondsOfPosingKeepEveryBodyFiniteAndInItsSeat) {
    Load();
    const std::vector<engine::Rigidbody*> bodies = Bodies();
    ASSERT_FALSE(bodies.empty());
    const glm::vec3 seat = rm->back[0]->GetPosition();
    std::vector<glm::vec3> settled;
    for (int frame = 0; frame < 120; ++frame) {
        Frames(1);
        for (engine::Rigidbody* rb : bodies) {
            const glm::vec3 p = rb->node->GetPosition();
            ASSERT_TRUE(Finite(p) && Finite(rb->GetVelocity())) << rb->node->name << " frame " << frame;
            if (!rb->node->IsChildOf(ragdollNode)) continue;
            ASSERT_GT(p.y, 0.0f) << rb->node->name << " frame " << frame;
            ASSERT_LT(glm::distance(p, seat), 1.0f) << rb->node->name << " frame " << frame;
        }
        if (frame == 59)
            for (engine::Rigidbody* rb : bodies) settled.push_back(rb->node->GetPosition());
    }
    for (std::size_t i = 0; i < bodies.size(); ++i) {
        if (!bodies[i]->node->IsChildOf(ragdollNode)) continue;
        EXPECT_LT(glm::distance(bodies[i]->node->GetPosition(), settled[i]), 0.03f) << bodies[i]->node->name;
        EXPECT_LT(glm::length(bodies[i]->GetVelocity()), 0.2f) << bodies[i]->node->name;
    }
    // The limbs stay joined: each arm ends at its hand, each leg at its foot.
    for (const char* pair : {"L", "R"}) {
        const std::string s(pair);
        auto pos = [&](const std::string& bone) { return ragdollNode->Find("Bip001 " + s + " " + bone)->GetPosition(); };
        EXPECT_LT(glm::distance(pos("UpperArm"), pos("Hand")), 0.7f) << s;
        EXPECT_LT(glm::distance(pos("Thigh"), pos("Foot")), 0.95f) << s;
    }
}

TEST_P(GameScene, TheAuthoredPoseIsNotTheBracePosition) {
    Load();
    Seconds(0.5f);
    EXPECT_FALSE(RagdollManager::backInRightPosition);
    EXPECT_FALSE(RagdollManager::feetInRightPosition);
    EXPECT_FALSE(RagdollManager::handsInRightPosition);
    EXPECT_FALSE(BeltManager::IsCorrectlyWorn(BeltManager::alpha));
}

// The right values of the hands, reached the way the player reaches them:
// back bent and feet tucked first, then the hands handle held at the right
// value and let go, so the late step snaps the parameter to what the hand
// can reach.
TEST_P(GameScene, TheBracePositionIsReachableAndJudgedRight) {
    Load();
    RagdollManager::backAlpha = 0.0f;
    RagdollManager::feetAlpha = 0.0f;
    BeltManager::alpha = 0.5f;
    Seconds(1.0f);
    const glm::vec3 right = rm->HandsRightValue();
    EXPECT_EQ(right.x, IsScenarioB(GetParam()) ? (IsMale(GetParam()) ? 0.792f : 0.853f) : 0.86f);
    RagDollGUI::selected = RagDollGUI::SelectedPart::Hands;
    RagdollManager::handsAlpha = glm::vec2(right);
    Seconds(1.5f);
    RagDollGUI::selected = RagDollGUI::SelectedPart::None;
    Seconds(0.5f);

    EXPECT_TRUE(RagdollManager::backInRightPosition);
    EXPECT_TRUE(RagdollManager::feetInRightPosition);
    EXPECT_TRUE(RagdollManager::handsInRightPosition) << "target at local " << rm->leftHandTarget->localPosition.y
                                                       << ", " << rm->leftHandTarget->localPosition.z;
    // Neither the reach nor the seat in front cut the hands short of it.
    EXPECT_NEAR(RagdollManager::handsAlpha.x, right.x, 0.01f);
    EXPECT_NEAR(RagdollManager::handsAlpha.y, right.y, 0.01f);
    // The hands rest where the scenario's brace has them: at the first
    // attraction point in scenario A (beside the knees), at the second in
    // scenario B (under the thighs), close together there.
    engine::Node* point = IsScenarioB(GetParam()) ? rm->attractivePoint2 : rm->attractivePoint;
    const glm::vec3 t = RagdollManager::targetPointLeftHand, a = point->GetPosition();
    EXPECT_LT(glm::length(glm::vec2(t.y - a.y, t.z - a.z)), 0.03f);
    const float apart = rm->rightHand->GetPosition().x - rm->leftHand->GetPosition().x;
    EXPECT_LT(apart, IsScenarioB(GetParam()) ? 0.45f : 0.6f);
}

TEST_P(GameScene, InScenarioAOnlyTheBentHeadRestsAgainstTheSeatInFront) {
    Load();
    GameManager* gm = Find("GameManager")->GetComponent<GameManager>();
    engine::Node* head = rm->back[3];
    auto* ball = head->GetComponent<engine::SphereCollider>();
    ASSERT_NE(ball, nullptr);
    // The gap between the head and the rear face of the backrest in front,
    // measured in the backrest's frame (its box collider).
    auto gap = [&] {
        const glm::vec3 centre = head->TransformPoint(ball->center);
        float nearest = 1e9f;
        for (engine::Node* n : gm->frontSeatColliders) {
            auto* box = n->GetComponent<engine::BoxCollider>();
            if (n->name != "Backrest" || !box) continue;
            const glm::vec3 local = n->InverseTransformPoint(centre) - box->center;
            const glm::vec3 outside = glm::max(glm::abs(local) - box->size * 0.5f, glm::vec3(0.0f));
            nearest = std::min(nearest, glm::length(outside) - ball->radius);
        }
        return nearest;
    };
    Seconds(1.0f);   // the trunk of a first scene straightens from the bent end
    EXPECT_GT(gap(), 0.25f);
    RagdollManager::backAlpha = 0.0f;
    Seconds(1.0f);
    if (IsScenarioB(GetParam())) EXPECT_GT(gap(), 0.2f);
    else EXPECT_LT(std::abs(gap()), 0.03f) << gap();
}

// The crash in the authored posture (back, hands and feet all wrong): the
// passenger is thrown forward into the seat in front, and the replay brings
// the marks of the regions that struck it. In scenario A they only come from
// such contacts, so the head, the near forearm and the near shin must reach
// the seat; in scenario B the seat is out of reach and the marks come from
// the crash sequence's timing. Either way nothing leaves the cabin.
TEST_P(GameScene, ACrashInTheAuthoredPostureMarksTheRegionsThatStrikeTheSeatInFront) {
    Load();
    // The sequence's steps fall on frame boundaries, so the crash plays out
    // a little differently at each frame rate: the contacts must not hang
    // on one of them.
    for (float dt : {1.0f / 60.0f, 1.0f / 30.0f, 1.0f / 45.0f}) {
        SCOPED_TRACE(1.0f / dt);
        if (dt != 1.0f / 60.0f) Reload();
        Frames(static_cast<int>(1.0f / dt), dt);
        GameManager* gm = Find("GameManager")->GetComponent<GameManager>();
        ASSERT_NE(gm, nullptr);
        gm->StartSequence(gm->CrashAnimation());
        Frames(static_cast<int>(18.0f / dt), dt);
        ASSERT_TRUE(gm->isCrashed);
        EXPECT_EQ(gm->damageNumber, 4.0f);
        for (int r : {0, 1, 3}) {
            DamageVisualizer* mark = gm->bloodLimbs[static_cast<std::size_t>(r)];
            ASSERT_NE(mark, nullptr);
            if (!IsScenarioB(GetParam())) EXPECT_TRUE(mark->isCollided) << mark->node->name;
            EXPECT_GT(mark->controlledMaterial->color.a, 0.5f) << mark->node->name;   // the mark shows
        }
        for (engine::Rigidbody* rb : Bodies()) {
            const glm::vec3 p = rb->node->GetPosition();
            ASSERT_TRUE(Finite(p)) << rb->node->name;
            if (rb->node->IsChildOf(ragdollNode)) {
                EXPECT_GT(p.y, -0.05f) << rb->node->name;
                EXPECT_LT(glm::distance(p, rm->back[0]->GetPosition()), 1.3f) << rb->node->name;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Scenes, GameScene, ::testing::ValuesIn(kGameScenes),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

} // namespace
