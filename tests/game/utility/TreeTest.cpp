// Tree search by name, pose snapshots and the other node helpers, on a small
// hand-built tree.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Node.h"
#include "game/Utility.h"

using engine::Node;

namespace {

// Root
// ├── Spine
// │   ├── Neck
// │   │   └── Head
// │   └── Hand          (the first "Hand" depth first)
// ├── Arm
// │   └── Hand
// └── Leg
class TreeTest : public ::testing::Test {
protected:
    // Gives each node a pose that identifies it: k runs from 1 to 8 depth first, so head, the
    // fourth, gets position (4, 8, 12) and a turn of 40 degrees about y. The tests below rely on
    // these numbers.
    void SetUp() override {
        root = std::make_unique<Node>("Root");
        spine = root->CreateChild("Spine");
        neck = spine->CreateChild("Neck");
        head = neck->CreateChild("Head");
        spineHand = spine->CreateChild("Hand");
        arm = root->CreateChild("Arm");
        armHand = arm->CreateChild("Hand");
        leg = root->CreateChild("Leg");
        float k = 1.0f;
        // This order fixes the expected values in the paste test; moving a node in the list
        // changes its k.
        for (Node* n : {root.get(), spine, neck, head, spineHand, arm, armHand, leg}) {
            n->localPosition = {k, 2 * k, 3 * k};
            n->localRotation = glm::angleAxis(glm::radians(10.0f * k), glm::vec3(0, 1, 0));
            k += 1.0f;
        }
    }
    // The one owning pointer here; the others are plain pointers into the tree, usable only while
    // it lives.
    std::unique_ptr<Node> root;
    Node *spine = nullptr, *neck = nullptr, *head = nullptr, *spineHand = nullptr, *arm = nullptr,
         *armHand = nullptr, *leg = nullptr;
};

} // namespace

TEST_F(TreeTest, RecursiveSearchPrefersDirectPathsThenDepthFirstOrder) {
    struct Case {
        const char* name;
        const Node* from;
        std::string query;
        const Node* expected;
    } cases[] = {
        {"a child by name", root.get(), "Leg", leg},
        {"a path of child names", root.get(), "Spine/Neck/Head", head},
        {"deep below, found by recursion", root.get(), "Head", head},
        {"first hit in child order", root.get(), "Hand", spineHand},
        {"a direct child beats an earlier deep one", spine, "Hand", spineHand},
        {"below a subtree only", arm, "Hand", armHand},
        {"a path found below a child", root.get(), "Neck/Head", head},
        {"never the node itself", root.get(), "Root", nullptr},
        {"nothing by that name", root.get(), "Tail", nullptr},
        {"empty name", root.get(), "", nullptr},
        {"no node", nullptr, "Head", nullptr},
    };
    // Results are compared as pointers, not names, because two different nodes are called "Hand".
    for (const Case& c : cases) EXPECT_EQ(Utility::RecursiveSearch(c.from, c.query), c.expected) << c.name;

    // A direct "Hand" of the root wins over the deeper ones searched before it.
    Node* rootHand = root->CreateChild("Hand");
    // The new node is the root's last child, so plain depth-first order would have returned the
    // spine's hand instead.
    EXPECT_EQ(Utility::RecursiveSearch(root.get(), "Hand"), rootHand);
}

TEST_F(TreeTest, CopyTransformsSnapshotsDepthFirstNodeFirst) {
    const auto snapshot = Utility::CopyTransforms(root.get());
    // A parent comes before its children, and a whole subtree before the next sibling.
    const std::vector<const Node*> order = {root.get(), spine, neck, head, spineHand, arm, armHand, leg};
    // Has to stop the test on a mismatch, since the loop indexes both lists by the same i.
    ASSERT_EQ(snapshot.size(), order.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        EXPECT_EQ(snapshot[i].name, order[i]->name);
        EXPECT_EQ(snapshot[i].localPosition, order[i]->localPosition);
        EXPECT_EQ(snapshot[i].localRotation, order[i]->localRotation);
    }
    EXPECT_TRUE(Utility::CopyTransforms(nullptr).empty());
}

TEST_F(TreeTest, PasteTransformsRestoresNodesFoundByNameAndSkipsTheRest) {
    auto snapshot = Utility::CopyTransforms(root.get());
    // A marker position that no pose from SetUp equals, as those have the form (k, 2k, 3k). A node
    // still holding it afterwards was not written by the paste.
    const glm::vec3 rootPosition{42, 0, 0};
    for (Node* n : {root.get(), spine, neck, head, spineHand, arm, armHand, leg}) {
        n->localPosition = rootPosition;
        n->localRotation = glm::quat(1, 0, 0, 0);
    }
    // An entry without a matching node must not disturb the ones that do match.
    snapshot.emplace_back("Tail", glm::vec3(9), glm::quat(1, 0, 0, 0));   // no such node: skipped

    Utility::PasteTransforms(root.get(), snapshot);

    EXPECT_EQ(spine->localPosition, glm::vec3(2, 4, 6));
    EXPECT_EQ(head->localPosition, glm::vec3(4, 8, 12));
    EXPECT_EQ(leg->localPosition, glm::vec3(8, 16, 24));
    // Head has k = 4, hence 40 degrees; the tolerance absorbs float error from going through a
    // quaternion and back.
    EXPECT_NEAR(glm::angle(head->localRotation), glm::radians(40.0f), 1e-5f);
    // The search never matches the node it starts from, so the root keeps its pose.
    EXPECT_EQ(root->localPosition, rootPosition);
    // Both "Hand" entries resolve to the first "Hand": the later entry (the
    // arm's) wins there, and the arm's own hand is never reached.
    EXPECT_EQ(spineHand->localPosition, glm::vec3(7, 14, 21));
    EXPECT_EQ(armHand->localPosition, rootPosition);
}

// The snapshot starts at spine itself, so its first entry is "Spine", which is found as a child of
// the differently named target root. The "Hand" entry has no counterpart in this smaller tree and
// is skipped.
TEST_F(TreeTest, PasteTransformsCopiesOnePassengerPoseOntoAnother) {
    Node copy("Passenger");
    Node* cSpine = copy.CreateChild("Spine");
    Node* cHead = cSpine->CreateChild("Neck")->CreateChild("Head");
    Utility::PasteTransforms(&copy, Utility::CopyTransforms(spine));
    EXPECT_EQ(cHead->localPosition, head->localPosition);
    EXPECT_EQ(cHead->localRotation, head->localRotation);
    EXPECT_EQ(cSpine->localPosition, spine->localPosition) << "found below the target root";
    Utility::PasteTransforms(nullptr, Utility::CopyTransforms(spine));   // no target: nothing happens
}

TEST_F(TreeTest, PathsSiblingIndicesTagsAndActivation) {
    // The path begins with the name of the node the search starts from, so the same head gives a
    // shorter path from spine. A failed search gives an empty string.
    EXPECT_EQ(Utility::FindTransformPath(root.get(), "Head"), "Root/Spine/Neck/Head");
    EXPECT_EQ(Utility::FindTransformPath(spine, "Head"), "Spine/Neck/Head");
    EXPECT_EQ(Utility::FindTransformPath(root.get(), "Tail"), "");

    // A node without a parent has no sibling index and yields -1; the others count from 0 in
    // creation order, so leg, after spine and arm, is 2.
    EXPECT_EQ(Utility::FindChildNumber(root.get()), -1);
    EXPECT_EQ(Utility::FindChildNumber(spine), 0);
    EXPECT_EQ(Utility::FindChildNumber(leg), 2);
    EXPECT_EQ(Utility::FindChildNumber(spineHand), 1);

    root->tag = "Player";
    spine->tag = "Body";
    neck->tag = "Body";
    head->tag = "Body";
    // Head, neck and spine all carry "Body", so the climb goes on up to the root before it meets
    // another tag.
    EXPECT_EQ(Utility::FindUpperDifferentTag(head, "Body"), "Player");
    EXPECT_EQ(Utility::FindUpperDifferentTag(head, "Other"), "Body");
    root->tag = "Body";
    // With the same tag all the way up, the result is that tag, not an empty string.
    EXPECT_EQ(Utility::FindUpperDifferentTag(head, "Body"), "Body") << "top reached";

    spine->SetActive(false);
    neck->SetActive(false);
    head->SetActive(false);
    Utility::RecursiveDeepActivation(spine);
    // ActiveSelf is read on each node because all three were switched off individually;
    // reactivating spine alone would leave neck and head off.
    for (const Node* n : {spine, neck, head}) EXPECT_TRUE(n->ActiveSelf()) << n->name;
}
