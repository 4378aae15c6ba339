// Named poses of a node tree: tree order, saving, showing, blending,
// animating and editing the set, with the log lines of bad indices.
#include "tests/toolbox/poses/PoseFixture.h"
#include "toolbox/presentation/HierarchyPoses.h"
#include "toolbox/presentation/SetLocalPose.h"

using ostrane::toolbox::HierarchyPoses;
using ostrane::toolbox::SetLocalPose;

// A root with an arm (upper, lower) and a head; poses i put every node at
// x = i (the upper arm also turns by 30 i degrees about y).
struct HierarchyTest : PoseTest {
    // The three nodes below the root are declared in the depth-first order in which a pose stores
    // its entries, so entry 0 belongs to upper, 1 to lower and 2 to head.
    engine::Node *root = nullptr, *upper = nullptr, *lower = nullptr, *head = nullptr;
    HierarchyPoses* poses = nullptr;
    void SetUp() override {
        PoseTest::SetUp();
        root = Root("Figure");
        upper = root->CreateChild("Upper");
        lower = upper->CreateChild("Lower");
        head = root->CreateChild("Head");
        poses = root->AddComponent<HierarchyPoses>();
        poses->rootTransform = root;
    }
    // Position, rotation and scale all vary with i, so a pose that loses one of them is noticed.
    // The head's scale is 1 + i, which keeps it from being zero for pose 0.
    void Shape(int i) {
        for (engine::Node* n : {upper, lower, head}) n->localPosition = {static_cast<float>(i), 0, 0};
        upper->localRotation = Euler(0, 30.0f * i, 0);
        head->localScale = glm::vec3(1.0f + i);
    }
    // CreatePose saves the tree as it stands, so the nodes are shaped first. Afterwards the nodes
    // still show the last pose, at x = count - 1.
    void Create(int count) {
        for (int i = 0; i < count; ++i) {
            Shape(i);
            poses->CreatePose("p" + std::to_string(i));
        }
    }
    // Checks only the local x of the three nodes. Tests that care about the turn or the scale
    // compare those separately.
    void ExpectShows(float x) {
        for (engine::Node* n : {upper, lower, head}) EXPECT_NEAR(n->localPosition.x, x, 1e-5f) << n->name;
    }
};

TEST_F(HierarchyTest, TreeIsDepthFirstWithoutTheRootAndAMissingRootWarns) {
    const auto nodes = HierarchyPoses::GetHierarchyTransform(root);
    ASSERT_EQ(nodes.size(), 3u);
    EXPECT_EQ(nodes[0], upper);
    // The lower arm comes before the head, although the head is a direct child of the root: a
    // whole branch is finished before the next one starts.
    EXPECT_EQ(nodes[1], lower);
    EXPECT_EQ(nodes[2], head);
    EXPECT_TRUE(HierarchyPoses::GetHierarchyTransform(nullptr).empty());
    EXPECT_EQ(Logged("Cannot generate pose from a null root transform."), 1);
}

TEST_F(HierarchyTest, CreateShowsTheNewPoseAndSetPoseRestoresEveryNode) {
    Create(3);
    EXPECT_EQ(poses->poseCount(), 3);
    // Creating a pose also makes it the current one, so after three of them the index is 2.
    EXPECT_EQ(poses->currentPoseIndex(), 2);
    ASSERT_NE(poses->currectPose(), nullptr);
    EXPECT_EQ(poses->currectPose()->name, "p2");
    poses->SetPose(1);
    ExpectShows(1);
    ExpectRotation(upper->localRotation, Euler(0, 30, 0));
    EXPECT_NEAR(head->localScale.x, 2.0f, 1e-6f);
    EXPECT_EQ(poses->currentPoseIndex(), 1);

    // These are the values just outside the valid range 0 to 2. A bad index gives a null pose or a
    // log line and leaves both the nodes and the current index as they were.
    for (int bad : {-1, 3}) {
        poses->SetPose(bad);
        EXPECT_EQ(poses->GetPose(bad), nullptr);
    }
    EXPECT_EQ(Logged("Wrong index."), 2);
    ExpectShows(1);
    EXPECT_EQ(poses->currentPoseIndex(), 1);
}

TEST_F(HierarchyTest, LerpPoseClampsAlphaAndBlendsEveryNode) {
    Create(2);
    struct Case {
        float alpha, expectedAlpha, x;
    };
    // Alpha is limited to 0 to 1 before it is stored and used, so 1.7 shows pose 1 and -3 shows
    // pose 0. At 0.25 the nodes are at x = 0.25, the upper arm is turned by 7.5 degrees and the
    // head's scale is 1.25.
    for (const Case c : {Case{1.7f, 1.0f, 1.0f}, Case{-3.0f, 0.0f, 0.0f}, Case{0.25f, 0.25f, 0.25f}}) {
        poses->SetLerpPose(0, 1, c.alpha);
        EXPECT_FLOAT_EQ(poses->alpha(), c.expectedAlpha);
        ExpectShows(c.x);
        ExpectRotation(upper->localRotation, Euler(0, 30.0f * c.x, 0), 1e-3f);
        EXPECT_NEAR(head->localScale.y, 1.0f + c.x, 1e-5f);
    }
    poses->SetLerpPose(0, 5, 0.5f);
    EXPECT_EQ(Logged("Wrong index."), 1);
}

TEST_F(HierarchyTest, BlendAgainstAnotherSetUsesBothIndices) {
    Create(3);
    engine::Node* other = Root("Other");
    auto* source = other->AddComponent<HierarchyPoses>();
    source->poses = poses->poses;   // the same authored poses
    // The other set contributes its pose 2 and this set its pose 0, so halfway is x = 1. The nodes
    // stand at x = 2 after Create, so the result also shows that the blend starts from the saved
    // pose and not from where the nodes are.
    source->currentPoseIndex(2);
    poses->currentPoseIndex(0);
    poses->SetPose(*source, 0.5f);
    ExpectShows(1.0f);
    EXPECT_FLOAT_EQ(poses->alpha(), 0.5f);
}

TEST_F(HierarchyTest, AnimationReachesTheTargetWhenTheFrameTimesAddUpThenMakesItCurrent) {
    Create(2);
    poses->SetPose(0);
    poses->animationDuration = 0.1f;
    // The animation takes its first step inside the call and uses the time of the latest frame, so
    // that time has to be a known 0.02. With a duration of 0.1 this is a share of 0.2, which the
    // smooth step turns into 0.12 - 0.016 = 0.104.
    engine::Loop::Step(0.02f);   // a frame before the change starts
    poses->AnimatoToPose(1);     // the first step runs at once with this frame's time
    EXPECT_NEAR(upper->localPosition.x, 3 * 0.04f - 2 * 0.008f, 1e-4f);   // smooth step of 0.2
    Frames(3);                   // 0.8 of the duration
    EXPECT_LT(upper->localPosition.x, 1.0f);
    EXPECT_EQ(poses->currentPoseIndex(), 0);
    Frames(1);                   // the frame times reach the duration
    ExpectShows(1.0f);
    // The nodes arrive one frame before the index changes. Code that waits for the end of an
    // animation by its index sees it one frame after the target pose is shown.
    EXPECT_EQ(poses->currentPoseIndex(), 0);
    Frames(1);
    EXPECT_EQ(poses->currentPoseIndex(), 1);
    ExpectShows(1.0f);
}

TEST_F(HierarchyTest, DeletingShowsTheNeighbourAndTheLastDeletionShowsNothing) {
    Create(4);
    poses->SetPose(2);
    // Deleting the current pose shows the one before it. The set is now p0, p1, p3, so p3 has
    // moved to index 2.
    poses->DeletePose(2);
    EXPECT_EQ(poses->poseCount(), 3);
    EXPECT_EQ(poses->currentPoseIndex(), 1);
    ExpectShows(1);
    // The set becomes p1, p3. The index drops from 1 to 0 but still means p1, so the nodes do not
    // change.
    poses->DeletePose(0);   // before the current one: the current moves down with it
    EXPECT_EQ(poses->currentPoseIndex(), 0);
    ExpectShows(1);
    poses->DeletePose(0);   // the current and first pose: the new first is shown
    EXPECT_EQ(poses->poseCount(), 1);
    EXPECT_EQ(poses->currentPoseIndex(), 0);
    ExpectShows(3);
    // Moves the nodes away from every saved pose, to show that deleting the last pose leaves them
    // where they are.
    Shape(7);
    poses->DeletePose(0);
    EXPECT_EQ(poses->poseCount(), 0);
    ExpectShows(7);
    EXPECT_EQ(poses->currectPose(), nullptr);
    poses->DeletePose(0);
    EXPECT_EQ(Logged("Wrong index."), 1);
}

TEST_F(HierarchyTest, UpdatePoseSavesTheTreeAndShortPosesSetWhatTheyHave) {
    Create(2);
    Shape(5);
    poses->UpdatePose(0);
    // Moves the tree away from what was just saved; otherwise the nodes would stand at 5 even if
    // SetPose did nothing.
    Shape(0);
    poses->SetPose(0);
    ExpectShows(5);
    // Only the upper arm's entry is left. The lower arm has no entry in the pose and keeps the 5
    // it got from pose 0.
    poses->poses[1].poses.resize(1);   // fewer entries than nodes
    poses->SetPose(1);
    EXPECT_NEAR(upper->localPosition.x, 1.0f, 1e-6f);
    EXPECT_NEAR(lower->localPosition.x, 5.0f, 1e-6f);
    poses->UpdatePose(9);
    EXPECT_EQ(Logged("Wrong index."), 1);
    HierarchyPoses::HierarchyPose empty("none");
    empty.SavePose({});
    EXPECT_EQ(Logged("Cannot generate a pose from a null Transform vector."), 1);
}

TEST_F(HierarchyTest, LocalPoseSetsAndReadsBackItsTarget) {
    auto* setter = root->AddComponent<SetLocalPose>();
    // Without a target both directions only log, once each, which gives the two lines.
    setter->Set();
    setter->LoadActualPose();
    EXPECT_EQ(Logged("You must declare a target."), 2);
    setter->target = head;
    setter->localPosition = {1, 2, 3};
    setter->localRotation = Euler(0, 0, 45);
    setter->localScale = {2, 2, 2};
    setter->Set();
    ExpectVec(head->localPosition, {1, 2, 3});
    ExpectRotation(head->localRotation, Euler(0, 0, 45));
    // Set copies the component's fields to the target and LoadActualPose copies the other way, so
    // the 9s replace the position that was set before.
    head->localPosition = {9, 9, 9};
    setter->LoadActualPose();
    ExpectVec(setter->localPosition, {9, 9, 9});
}
