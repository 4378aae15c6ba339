// The crash pulse and the release of the holds on a small passenger: a
// root with CrashManager and a loose body, and below it the pose model on
// "Ragdoll" with one body per bone it holds. No gravity, no damping on the
// loose body, frames of one physics step.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Loop.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "game/CrashManager.h"
#include "game/GameManager.h"
#include "game/RagDollGUI.h"
#include "game/RagdollManager.h"
#include "tests/support/GameState.h"

namespace {

using Fader = Utility::Fader;
constexpr float kStep = engine::Time::fixedDeltaTime;
// A mass other than 1 makes force and acceleration differ: a force of 80 must give 40 m/s², so a
// push that ignored the mass would show.
constexpr float kMass = 2.0f;

// The fixture builds the passenger from nothing for each test and keeps plain pointers into the
// active scene, which owns the nodes and bodies. They are valid until TearDown shuts the loop
// down.
class CrashPhysicsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The game classes keep their state in statics, which would otherwise carry a crash or a
        // half-run fader from one test into the next.
        ResetGameClassState();
        engine::Physics::gravity = glm::vec3(0.0f);
        engine::Physics::Install();
        engine::SceneManager::SetActive(std::make_unique<engine::Scene>("Altuvo_Male"));
        passenger = engine::SceneManager::Active().CreateRoot("Passenger");
        // Created before any bone, so it comes first in the list the crash manager collects; the
        // creation test relies on that.
        loose = Body(passenger, "Cushion", false);
        ragdollNode = passenger->CreateChild("Ragdoll");
        for (const char* bone : {"Bip001 Pelvis", "Bip001 Spine", "Bip001 Spine1", "Bip001 Head", "Bip001 L Hand",
                                 "Bip001 R Hand", "Bip001 L Foot", "Bip001 R Foot"})
            bones.push_back(Body(ragdollNode, bone, false));
        ragdoll = ragdollNode->AddComponent<RagdollManager>();
        crash = passenger->AddComponent<CrashManager>();
        // A null parent makes this a root of its own, outside the passenger's subtree. It is the
        // control body that no pulse may move.
        outside = Body(nullptr, "Outside", false);
        Frame();
    }
    void TearDown() override {
        engine::Loop::ClearServices();
        engine::Loop::Shutdown();
        engine::Physics::Reset();
    }

    // Callers pass false for kinematic, so a bone found held later on was held by the pose model
    // and not by this set-up.
    static engine::Rigidbody* Body(engine::Node* parent, const std::string& name, bool kinematic) {
        engine::Node* n = parent ? parent->CreateChild(name) : engine::SceneManager::Active().CreateRoot(name);
        // Far apart, so no two bodies touch.
        static int placed = 0;
        // The boxes are 0.1 wide and 2 apart. The counter runs on through all tests of the
        // process, so positions differ between tests and nothing may depend on them.
        n->SetPosition(glm::vec3(2.0f * static_cast<float>(++placed), 0.0f, 0.0f));
        n->AddComponent<engine::BoxCollider>()->size = glm::vec3(0.1f);
        auto* rb = n->AddComponent<engine::Rigidbody>();
        rb->mass = kMass;
        rb->isKinematic = kinematic;
        rb->drag = 0.0f;
        rb->angularDrag = 0.0f;
        return rb;
    }
    engine::Rigidbody* Bone(const std::string& name) const {
        // Neither the node nor its body is checked for null, so the name has to be one of the
        // bones made in SetUp.
        return ragdollNode->Find(name)->GetComponent<engine::Rigidbody>();
    }
    static void Frame() { engine::Loop::Step(kStep); }
    // Sets only the flags that a crash reads to decide which parts to release; no bone is moved.
    static void Pose(bool back, bool hands, bool feet) {
        RagdollManager::backInRightPosition = back;
        RagdollManager::handsInRightPosition = hands;
        RagdollManager::feetInRightPosition = feet;
    }

    engine::Node* passenger = nullptr;
    engine::Node* ragdollNode = nullptr;
    engine::Rigidbody* loose = nullptr;
    engine::Rigidbody* outside = nullptr;
    std::vector<engine::Rigidbody*> bones;
    RagdollManager* ragdoll = nullptr;
    CrashManager* crash = nullptr;
};

TEST_F(CrashPhysicsTest, CreationFindsThePoseModelAndEveryBodyOfTheSubtree) {
    EXPECT_EQ(CrashManager::instance, crash);
    EXPECT_EQ(CrashManager::body, ragdoll);
    EXPECT_FALSE(CrashManager::isCrashed);
    EXPECT_EQ(CrashManager::forceFader.GetValue(), 0.0f);
    EXPECT_FALSE(CrashManager::forceFader.IsFading());
    EXPECT_EQ(crash->rigidBodies.size(), 1u + bones.size()) << "the loose body and every bone, not the outsider";
    EXPECT_EQ(crash->rigidBodies.front(), loose);
}

TEST_F(CrashPhysicsTest, PulseForceIsAHalfSineWithTheScenarioPeak) {
    struct Case {
        bool scenarioA;
        // The force is the peak times the sine of pi times this value. At 0.25 the sine is 0.7071,
        // so scenario A gives 28.28 up and 56.57 forward, and 0.75 gives the same share on the way
        // down. Both ends are zero.
        float value;   // fader value: seconds since the crash / 0.3
        glm::vec3 force;
    } cases[] = {
        {true, 0.0f, {0, 0, 0}},
        {true, 0.5f, {0, 40, 80}},                                           // 0.15 s: the peak
        {true, 0.25f, {0, 40 * 0.70710678f, 80 * 0.70710678f}},             // 0.075 s
        {true, 1.0f, {0, 0, 0}},
        {false, 0.5f, {0, 25, 40}},
        {false, 0.25f, {0, 25 * 0.70710678f, 40 * 0.70710678f}},
        {false, 0.75f, {0, 25 * 0.70710678f, 40 * 0.70710678f}},
    };
    for (const Case& c : cases) {
        const glm::vec3 f = CrashManager::PulseForce(c.value, c.scenarioA);
        EXPECT_LT(glm::length(f - c.force), 1e-4f) << (c.scenarioA ? "A" : "B") << " at " << c.value;
    }
}

TEST_F(CrashPhysicsTest, EveryPhysicsStepPushesTheSubtreeBodiesWithThePulseForce) {
    struct Case {
        bool scenarioA;
        float value;
        glm::vec3 force;
    } cases[] = {
        {true, 0.5f, {0, 40, 80}},
        {true, 0.25f, {0, 28.2842712f, 56.5685425f}},
        {false, 0.5f, {0, 25, 40}},
        {false, 0.25f, {0, 17.6776695f, 28.2842712f}},
    };
    for (const Case& c : cases) {
        // This flag chooses the scenario, and with it the peak: 40 up and 80 forward when true, 25
        // and 40 when false.
        GameManager::firstGameVersion = c.scenarioA;
        loose->SetVelocity(glm::vec3(0.0f));
        outside->SetVelocity(glm::vec3(0.0f));
        // A fader built with a value but not started stays there, so the step applies the force of
        // exactly this value and not of one slightly later.
        CrashManager::forceFader = Fader(c.value, Fader::Directions::up, 0.3f);   // held at this value
        Frame();
        // One step changes the velocity by force / mass x step. At scenario A's peak the forward
        // part is 80 / 2 x 0.02 = 0.8 m/s. The tolerance is a thousandth of the expected speed, so
        // small and large pushes are held to the same accuracy.
        const glm::vec3 expected = c.force / kMass * kStep;
        EXPECT_LT(glm::length(loose->GetVelocity() - expected), 1e-3f * glm::length(expected))
            << (c.scenarioA ? "A" : "B") << " at " << c.value;
        EXPECT_EQ(outside->GetVelocity(), glm::vec3(0.0f)) << "bodies outside the subtree are not pushed";
    }
}

TEST_F(CrashPhysicsTest, CrashThrowsTheLooseBodyForwardAndUpOverThreeTenthsOfASecond) {
    Pose(true, true, true);
    CrashManager::Crash();
    EXPECT_TRUE(CrashManager::forceFader.IsFading());
    // Twenty steps of 0.02 s make 0.4 s, well past the 0.3 s of the pulse, so the fader must have
    // come to rest at 1.
    for (int k = 0; k < 20; ++k) Frame();
    EXPECT_EQ(CrashManager::forceFader.GetValue(), 1.0f);
    EXPECT_FALSE(CrashManager::forceFader.IsFading());
    // The whole pulse: peak x integral of the half sine, 0.3 s x 2 / pi.
    const float area = 0.3f * 2.0f / 3.14159265f;
    const glm::vec3 v = loose->GetVelocity();
    // The ideal speed is 80 / 2 x 0.191, about 7.64 m/s. The pulse is summed in some fifteen
    // coarse steps and not integrated, hence the margin of 3 percent.
    EXPECT_NEAR(v.z, 80.0f / kMass * area, 0.03f * 80.0f / kMass * area);
    // Up and forward share the same sine, so their ratio stays at 40 / 80 through the whole pulse,
    // however it is sampled.
    EXPECT_NEAR(v.y / v.z, 0.5f, 1e-3f);
    EXPECT_EQ(v.x, 0.0f);
    // At rest at 1 the pulse pushes no more.
    Frame();
    EXPECT_LT(glm::length(loose->GetVelocity() - v), 1e-5f);
}

TEST_F(CrashPhysicsTest, CrashReleasesThePartsNotInTheBracePositionAndDropsTheDamping) {
    struct Case {
        const char* pose;
        bool back, hands, feet;
        // The hands stay held only if the back is right too: with the back wrong they come loose
        // even from the right place. Head and spine follow the back, the feet only themselves.
        bool headHeld, handsHeld, feetHeld;
    } cases[] = {
        {"all right", true, true, true, true, true, true},
        {"back wrong, hands right", false, true, true, false, false, true},
        {"feet wrong", true, true, false, true, true, false},
        {"all wrong", false, false, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pose);
        // The rows share one passenger. A crash left by the row before has to be undone first,
        // because a second crash without a reset would do nothing.
        if (CrashManager::isCrashed) CrashManager::Reset();
        Frame();
        EXPECT_EQ(Bone("Bip001 Head")->drag, 1000.0f) << "posed bodies are damped";
        Pose(c.back, c.hands, c.feet);
        CrashManager::Crash();
        // Takes over the back flag as it stood at the moment of the crash.
        EXPECT_EQ(CrashManager::releaseBack, c.back);
        EXPECT_EQ(Bone("Bip001 Head")->isKinematic, c.headHeld);
        EXPECT_EQ(Bone("Bip001 Spine")->isKinematic, c.headHeld);
        EXPECT_EQ(Bone("Bip001 L Hand")->isKinematic, c.handsHeld);
        EXPECT_EQ(Bone("Bip001 R Hand")->isKinematic, c.handsHeld);
        EXPECT_EQ(Bone("Bip001 L Foot")->isKinematic, c.feetHeld);
        EXPECT_TRUE(Bone("Bip001 Pelvis")->isKinematic) << "the pelvis stays held; the pushes move it";
        // The damping goes from every body of the pose model, held or released.
        for (engine::Rigidbody* rb : ragdoll->allRigidbody) {
            EXPECT_EQ(rb->drag, 0.0f) << rb->node->name;
            EXPECT_FLOAT_EQ(rb->angularDrag, 0.05f) << rb->node->name;
        }
    }
}

TEST_F(CrashPhysicsTest, ASecondCrashNeitherRestartsThePulseNorReleasesAgain) {
    Pose(true, true, false);
    CrashManager::Crash();
    // Five steps are 0.1 s, a third of the pulse, so a restart would be visible as a smaller
    // value.
    for (int k = 0; k < 5; ++k) Frame();
    const float value = CrashManager::forceFader.GetValue();
    ASSERT_GT(value, 0.0f);
    // Every flag is the opposite of the first crash, so each hold would change if the second call
    // were obeyed.
    Pose(false, false, true);
    CrashManager::Crash();
    // No frame runs between the two readings, so they must be exactly equal.
    EXPECT_EQ(CrashManager::forceFader.GetValue(), value);
    EXPECT_TRUE(Bone("Bip001 Head")->isKinematic) << "still the first crash's holds";
    EXPECT_FALSE(Bone("Bip001 L Foot")->isKinematic);
    EXPECT_TRUE(CrashManager::releaseBack);
}

TEST_F(CrashPhysicsTest, ResetActsOnlyAfterACrashAndRestoresHandlesHoldsAndDamping) {
    // A resting fader at 0.3 that points down differs in value, movement and direction from what a
    // reset would leave, so any interference shows.
    RagDollGUI::showGUIFader = Fader(0.3f, Fader::Directions::down, 1.0f);
    CrashManager::Reset();
    EXPECT_EQ(RagDollGUI::showGUIFader.GetValue(), 0.3f) << "no crash: the handles are left alone";
    EXPECT_FALSE(RagDollGUI::showGUIFader.IsFading());
    EXPECT_FALSE(ragdoll->lockReleased);

    Pose(false, false, false);
    CrashManager::Crash();
    Frame();
    Frame();
    EXPECT_TRUE(ragdoll->lockReleased);
    // Marks a handle as used, so that the reset has something to forget.
    RagDollGUI::modified[2] = true;
    CrashManager::Reset();
    EXPECT_FALSE(CrashManager::isCrashed);
    EXPECT_TRUE(RagDollGUI::showGUIFader.IsFading());
    EXPECT_EQ(RagDollGUI::showGUIFader.GetDirection(), Fader::Directions::up);
    EXPECT_FALSE(RagDollGUI::modified[2]) << "showing the handles forgets which were used";
    EXPECT_FALSE(ragdoll->lockReleased);
    EXPECT_TRUE(Bone("Bip001 Head")->isKinematic);
    EXPECT_TRUE(Bone("Bip001 L Foot")->isKinematic);
    EXPECT_EQ(Bone("Bip001 Head")->drag, 1000.0f);
    // The pulse fader is never reset: after the first crash it rests where it got to.
    EXPECT_GT(CrashManager::forceFader.GetValue(), 0.0f);
}

TEST_F(CrashPhysicsTest, ImpactRepeatsThePulseWithoutTheOtherCrashSteps) {
    // Impact starts the fader alone: the crash flag stays down and the holds stay closed.
    CrashManager::Impact();
    EXPECT_FALSE(CrashManager::isCrashed);
    EXPECT_FALSE(ragdoll->lockReleased);
    // Eight steps are 0.16 s, just past the peak at 0.15 s, so the loose body must be moving
    // forward by then.
    for (int k = 0; k < 8; ++k) Frame();
    EXPECT_GT(loose->GetVelocity().z, 0.0f);
}

} // namespace
