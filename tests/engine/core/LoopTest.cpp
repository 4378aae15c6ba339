// The frame order, lifecycle and deferred destruction of the core loop.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Loop.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"

using namespace engine;

namespace {
// The log that components and the service both append to, in call order. Set-up empties it for
// each test.
std::vector<std::string> events;

// Reads the id at the time of each call. Awake already runs inside AddComponent, so it is logged
// as "r.Awake" even when the test sets another id right afterwards.
class Recorder : public Component {
public:
    std::string id = "r";
    void Awake() override { events.push_back(id + ".Awake"); }
    void Start() override { events.push_back(id + ".Start"); }
    void Update() override { events.push_back(id + ".Update"); }
    void FixedUpdate() override { events.push_back(id + ".Fixed"); }
    void LateUpdate() override { events.push_back(id + ".Late"); }
    void OnGUI() override { events.push_back(id + ".GUI"); }
    void OnDestroy() override { events.push_back(id + ".Destroy"); }
};

// Logs the service side of a frame next to the component events. OnGUI reaches the components only
// because GuiPasses passes the call on, so without it no GUI events would appear.
class Service : public FrameService {
public:
    void PollInput() override { events.push_back("input"); }
    void PhysicsStep(float) override { events.push_back("physics"); }
    void Render() override { events.push_back("render"); }
    void GuiPasses() override { Loop::CallOnGUI(); }
};

struct LoopTest : ::testing::Test {
    Service service;
    void SetUp() override {
        events.clear();
        SceneManager::SetActive(std::make_unique<Scene>("Test"));
        Loop::AddService(&service);
    }
    void TearDown() override {
        // The loop holds a plain pointer to the service member, so it must let go before the
        // fixture is destroyed.
        Loop::ClearServices();
        Loop::Shutdown();
    }
};
} // namespace

TEST_F(LoopTest, FrameRunsThePhasesInOrder) {
    Node* n = SceneManager::Active().CreateRoot("n");
    n->AddComponent<Recorder>();
    ASSERT_EQ(events, std::vector<std::string>{"r.Awake"});   // Awake at creation
    events.clear();

    Loop::Step(0.02f);   // exactly one fixed step; Start has not run yet, so no FixedUpdate
    EXPECT_EQ(events, (std::vector<std::string>{"input", "physics", "r.Start", "r.Update", "r.Late", "render", "r.GUI"}));
    events.clear();
    Loop::Step(0.02f);
    // Start doesn't come again, and within a fixed step the component's FixedUpdate runs before
    // the physics.
    EXPECT_EQ(events, (std::vector<std::string>{"input", "r.Fixed", "physics", "r.Update", "r.Late", "render", "r.GUI"}));
}

TEST_F(LoopTest, FixedStepsFollowTheAccumulator) {
    Node* n = SceneManager::Active().CreateRoot("n");
    n->AddComponent<Recorder>();
    Loop::Step(0.001f);   // starts the component
    // The outer call empties the log and returns the counter, so it has to come before the Step
    // whose physics calls are counted.
    auto physicsSteps = [] {
        events.clear();
        return [] { return std::count(events.begin(), events.end(), std::string("physics")); };
    };
    struct Case { float dt; long steps; };
    // 0.001 carried over from the first frame.
    const Case cases[] = {{0.01f, 0}, {0.01f, 1}, {0.05f, 2}, {0.0f, 0}, {0.1f, 5}};
    // Time left over carries into the next case. With a fixed step of 0.02 the sums are 0.011
    // (none), 0.021 (one, 0.001 left), 0.051 (two, 0.011 left), 0.011 (none) and 0.111 (five).
    for (const auto& c : cases) {
        auto count = physicsSteps();
        Loop::Step(c.dt);
        EXPECT_EQ(count(), c.steps) << "dt " << c.dt;
    }
}

TEST_F(LoopTest, InactiveAndDisabledComponentsAreSkipped) {
    Node* a = SceneManager::Active().CreateRoot("a");
    Node* child = a->CreateChild("child");
    auto* ra = a->AddComponent<Recorder>();
    ra->id = "a";
    auto* rc = child->AddComponent<Recorder>();
    rc->id = "c";
    // A frame of zero length still runs Start and Update but adds no fixed steps. It gets Awake
    // and Start out of the log before the real checks.
    Loop::Step(0.0f);
    events.clear();

    a->SetActive(false);   // the child goes inactive with its parent
    Loop::Step(0.0f);
    EXPECT_TRUE(std::find(events.begin(), events.end(), "c.Update") == events.end());
    a->SetActive(true);
    // The node is active again here, so only the component's own flag can keep it from updating.
    // The event from "a" proves that the frame did run.
    rc->enabled = false;
    events.clear();
    Loop::Step(0.0f);
    EXPECT_NE(std::find(events.begin(), events.end(), "a.Update"), events.end());
    EXPECT_EQ(std::find(events.begin(), events.end(), "c.Update"), events.end());
}

TEST_F(LoopTest, DestroyWaitsForTheEndOfTheFrame) {
    class SelfDestroyer : public Component {
    public:
        void Update() override {
            events.push_back("kill");
            // Destroy only queues the node, so this method runs on and the component stays valid
            // until the frame ends.
            Destroy(node);
            events.push_back("still here");
        }
        void OnDestroy() override { events.push_back("gone"); }
    };
    Node* n = SceneManager::Active().CreateRoot("n");
    n->AddComponent<SelfDestroyer>();
    n->CreateChild("child")->AddComponent<Recorder>()->id = "child";
    events.clear();
    Loop::Step(0.0f);
    // The child still gets its whole frame and is destroyed before its parent. Its Start comes
    // after the parent's Update, so Start isn't a separate pass over all components ahead of the
    // updates.
    const std::vector<std::string> expected{"kill", "still here", "child.Start", "child.Update", "child.Late",
                                            "child.GUI", "child.Destroy", "gone"};
    std::vector<std::string> got;
    // Drops the service's entries. A zero-length frame logs no physics, so input and render are
    // the only ones.
    for (auto& e : events)
        if (e != "input" && e != "render") got.push_back(e);
    EXPECT_EQ(got, expected);
    EXPECT_TRUE(SceneManager::Active().Roots().empty());
}

TEST_F(LoopTest, TimeAdvancesWithTheScale) {
    Time::timeScale = 0.5f;
    Loop::Step(0.1f);
    // Game time and delta are scaled, 0.1 * 0.5 = 0.05, while the unscaled delta isn't. The totals
    // are absolute, so the test relies on the time and frame count starting from zero.
    EXPECT_NEAR(Time::time, 0.05, 1e-9);
    EXPECT_FLOAT_EQ(Time::deltaTime, 0.05f);
    EXPECT_FLOAT_EQ(Time::unscaledDeltaTime, 0.1f);
    EXPECT_EQ(Time::frameCount, 1);
}

TEST(NodeTest, WorldTransformsComposeAndInvert) {
    Scene scene("s");
    Node* root = scene.CreateRoot("root");
    root->localPosition = {1, 2, 3};
    root->SetLocalEulerAngles({0, 90, 0});
    Node* child = root->CreateChild("child");
    child->localPosition = {0, 0, 1};   // root's forward is +x after the turn
    // The child's local (0, 0, 1) turns into (1, 0, 0), and adding the root's (1, 2, 3) gives (2,
    // 2, 3).
    EXPECT_NEAR(child->GetPosition().x, 2.0f, 1e-5f);
    EXPECT_NEAR(child->GetPosition().z, 3.0f, 1e-5f);
    // Takes a world position, so the parent's transform has to be inverted: the offset (4, 3, 2)
    // from the root becomes the local position (-2, 3, 4).
    child->SetPosition({5, 5, 5});
    EXPECT_NEAR(glm::distance(child->GetPosition(), glm::vec3(5, 5, 5)), 0.0f, 1e-5f);
    const glm::vec3 e = root->GetLocalEulerAngles();
    EXPECT_NEAR(e.y, 90.0f, 1e-3f);

    Node* other = scene.CreateRoot("other");
    child->SetParent(other, true);   // world pose kept
    EXPECT_NEAR(glm::distance(child->GetPosition(), glm::vec3(5, 5, 5)), 0.0f, 1e-5f);
    EXPECT_EQ(child->Parent(), other);
    // Moving to a new parent must also take the child out of the old parent's list.
    EXPECT_EQ(root->ChildCount(), 0u);
}

TEST(NodeTest, FindByPathAndEulerOrder) {
    Scene scene("s");
    Node* root = scene.CreateRoot("Ragdoll");
    root->CreateChild("Bip001 Pelvis")->CreateChild("Bip001 Spine");
    // A slash separates levels, while spaces belong to the names. A node's Find starts at its
    // children, whereas the scene's Find starts at the root names and FindAnywhere searches at any
    // depth.
    EXPECT_EQ(root->Find("Bip001 Pelvis/Bip001 Spine")->name, "Bip001 Spine");
    EXPECT_EQ(root->Find("Bip001 Spine"), nullptr);   // not a direct child
    EXPECT_EQ(root->Find("Bip001 Pelvis/missing"), nullptr);
    EXPECT_EQ(scene.Find("Ragdoll/Bip001 Pelvis")->name, "Bip001 Pelvis");
    EXPECT_EQ(scene.FindAnywhere("Bip001 Spine")->name, "Bip001 Spine");

    // z, then x, then y: (0, 0, 1) turned 90 about x points down, then 90
    // about y keeps it down.
    Node n("n");
    n.SetLocalEulerAngles({90, 90, 0});
    const glm::vec3 f = n.Forward();
    // Tells the two orders apart: with y applied before x, forward would become (1, 0, 0), the
    // turn about x would leave it there, and f.y would be 0.
    EXPECT_NEAR(f.y, -1.0f, 1e-5f);
}
