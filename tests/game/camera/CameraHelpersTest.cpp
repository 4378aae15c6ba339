// The three small components riding with the camera: placement by screen
// shape, binding a second mesh to a skeleton, following another rotation.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Loop.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "game/AdaptCamera.h"
#include "game/CopyBones.h"
#include "game/CopyRotation.h"
#include "game/PoseGeometry.h"
#include "profile/ProfileManager.h"
#include "tests/support/GameState.h"

using engine::Node;

namespace {

// Checks three components on nodes built inside each test: AdaptCamera places its node once from
// ProfileManager::ratio, CopyRotation turns its node after a target frame by frame, and CopyBones
// fills another mesh's bone list with its own bones, matched by name. The fixture resets the
// static game state and then installs an empty scene. AdaptCamera and CopyBones do their work in
// their first frame, so a test must set the ratio or the other node before it steps the loop. Log
// lines are caught by swapping the sink around the steps and putting the former one back.
class CameraHelpersTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetGameClassState();
        engine::SceneManager::SetActive(std::make_unique<engine::Scene>("Helpers"));
    }
    void TearDown() override { engine::Loop::Shutdown(); }
    engine::Scene& Scene() { return engine::SceneManager::Active(); }
};

} // namespace

TEST_F(CameraHelpersTest, AdaptCameraStandsAtFinalOnNarrowScreensAndAtOrigOnWideOnes) {
    const glm::vec3 orig{-0.849f, 1.038f, -6.053f};
    const glm::vec3 fin{-1.281f, 1.162f, -6.157f};
    // The ratio acts as a blend weight held between 0 and 1: 0.5 gives the midpoint (-1.065, 1.1,
    // -6.105), -0.5 stays at fin and 3 at orig.
    struct Case {
        float ratio;
        glm::vec3 expected;
    } cases[] = {
        {-0.5f, fin}, {0.0f, fin}, {0.5f, (orig + fin) * 0.5f}, {1.0f, orig}, {3.0f, orig},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ratio);
        ProfileManager::ratio = c.ratio;
        Node* parent = Scene().CreateRoot("Rig");
        parent->localPosition = {10.0f, 0.0f, 0.0f};   // the placement is in world space
        Node* n = parent->CreateChild("CameraHolder");
        n->AddComponent<AdaptCamera>();
        engine::Loop::Step(1.0f / 60.0f);
        const glm::vec3 p = n->GetPosition();
        EXPECT_NEAR(p.x, c.expected.x, 1e-5f);
        EXPECT_NEAR(p.y, c.expected.y, 1e-5f);
        EXPECT_NEAR(p.z, c.expected.z, 1e-5f);

        // Only the first frame places it.
        ProfileManager::ratio = 0.5f - c.ratio;
        n->localPosition = {0.0f, 0.0f, 0.0f};
        engine::Loop::Step(1.0f / 60.0f);
        EXPECT_EQ(n->localPosition, glm::vec3(0.0f));
        engine::Destroy(parent);
        engine::Loop::Step(1.0f / 60.0f);
    }
}

TEST_F(CameraHelpersTest, CopyRotationFollowsTheTargetsWorldRotationEveryFrame) {
    Node* target = Scene().CreateRoot("Target");
    Node* parent = Scene().CreateRoot("Parent");
    // The tilted parent makes local and world rotation differ, so writing the target's rotation
    // straight into the follower's local one would fail.
    parent->localRotation = PoseGeometry::R(40.0f, PoseGeometry::Right());
    Node* follower = parent->CreateChild("Follower");
    auto* copy = follower->AddComponent<CopyRotation>();
    // The link points at the component's own node as soon as it is added, before a frame has run.
    EXPECT_EQ(copy->transformLink, follower);

    engine::Loop::Step(1.0f / 60.0f);   // no target yet: nothing moves
    EXPECT_EQ(follower->localRotation, glm::quat(1.0f, 0.0f, 0.0f, 0.0f));

    copy->target = target;
    // The second angle shows that the target is read anew each frame and not just once.
    for (float yaw : {30.0f, -75.0f}) {
        target->localRotation = PoseGeometry::R(yaw, PoseGeometry::Up());
        engine::Loop::Step(1.0f / 60.0f);
        EXPECT_NEAR(std::fabs(glm::dot(follower->GetRotation(), target->GetRotation())), 1.0f, 1e-6f) << yaw;
    }
}

namespace {

// A skinned mesh on its own node whose bones are new nodes with the names.
engine::SkinnedMeshRenderer* SkinnedMesh(Node* parent, const std::string& name, const std::vector<std::string>& bones) {
    Node* n = parent->CreateChild(name);
    auto* mesh = n->AddComponent<engine::SkinnedMeshRenderer>();
    // Each mesh gets its own rig, so equal bone names in two meshes are still different nodes, and
    // a bound pointer tells which skeleton it came from.
    Node* rig = n->CreateChild(name + " rig");
    for (const std::string& b : bones) mesh->bones.push_back(rig->CreateChild(b));
    return mesh;
}

struct BindResult {
    std::vector<Node*> bones;
    std::vector<std::string> lines;
};

} // namespace

TEST_F(CameraHelpersTest, CopyBonesBindsByNameInTheOtherMeshsOrderAndStopsAtTheFirstMissingName) {
    struct Case {
        const char* name;
        std::vector<std::string> own;
        std::vector<std::string> other;
        std::vector<int> expected;   // index into own bones, -1 unbound
        int logLines;
    } cases[] = {
        {"all found, other order", {"Pelvis", "Spine", "Head"}, {"Head", "Pelvis", "Spine"}, {2, 0, 1}, 0},
        {"a name missing in the middle", {"Pelvis", "Spine", "Head"}, {"Pelvis", "Tail", "Head"}, {0, -1, -1}, 1},
        {"a repeated name maps to the later bone", {"Hand", "Hand"}, {"Hand"}, {1}, 0},
        {"empty other list", {"Pelvis"}, {}, {}, 0},
    };
    // In the first case the other mesh asks for Head, Pelvis, Spine, which stand at 2, 0 and 1 in
    // the own list. In the second, Tail is unknown, so binding ends there and Head stays null too,
    // although the own list has a Head.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Node* root = Scene().CreateRoot("Avatar");
        auto* own = SkinnedMesh(root, "Body", c.own);
        auto* other = SkinnedMesh(root, "Clothes", c.other);
        // Copied before the frames run, so the expected pointers are those of the skeleton as it
        // was built.
        const std::vector<Node*> ownBones = own->bones;
        auto* copy = own->node->AddComponent<CopyBones>();
        // The field takes a node, and the mesh is looked up on it; a node without one is the
        // failing input of the next test.
        copy->other = other->node;

        std::vector<std::string> lines;
        auto old = engine::Log::SetSink([&](engine::Log::Level, std::string_view m) { lines.emplace_back(m); });
        engine::Loop::Step(1.0f / 60.0f);
        engine::Loop::Step(1.0f / 60.0f);   // binding happens on the first frame only
        engine::Log::SetSink(old);

        // Ends the test on a size mismatch, because the loop indexes both lists with the same i.
        ASSERT_EQ(other->bones.size(), c.expected.size());
        for (std::size_t i = 0; i < c.expected.size(); ++i)
            EXPECT_EQ(other->bones[i], c.expected[i] < 0 ? nullptr : ownBones[c.expected[i]]) << i;
        // Two frames have run, so a count of 1 also means that the message is not repeated.
        EXPECT_EQ(static_cast<int>(lines.size()), c.logLines);
        if (c.logLines == 1) {
            EXPECT_EQ(lines[0], "Unable to map bone \"Tail\" to target skeleton.");
        }
        engine::Destroy(root);
        engine::Loop::Step(1.0f / 60.0f);
    }
}

TEST_F(CameraHelpersTest, CopyBonesWithoutASecondMeshSaysSoAndChangesNothing) {
    Node* root = Scene().CreateRoot("Avatar");
    auto* own = SkinnedMesh(root, "Body", {"Pelvis"});
    auto* copy = own->node->AddComponent<CopyBones>();
    copy->other = root;   // a node without a skinned mesh
    std::vector<std::string> lines;
    auto old = engine::Log::SetSink([&](engine::Log::Level, std::string_view m) { lines.emplace_back(m); });
    engine::Loop::Step(1.0f / 60.0f);
    engine::Log::SetSink(old);
    ASSERT_EQ(lines.size(), 1u);
    // Only the component's name is required in the message, so its wording may change.
    EXPECT_NE(lines[0].find("CopyBones"), std::string::npos);
    EXPECT_EQ(own->bones.size(), 1u);
}
