// Joints: limits and their signs, fixed holds, lost connections, scene
// files, and a whole ragdoll that must hold together.
#include <cmath>

#include <glm/gtc/quaternion.hpp>
#include <nlohmann/json.hpp>

#include "engine/core/SceneFile.h"
#include "engine/physics/CharacterJoint.h"
#include "engine/physics/FixedJoint.h"
#include "engine/physics/HingeJoint.h"
#include "tests/engine/physics/EngineRagdoll.h"
#include "tests/engine/physics/PhysicsFixture.h"

using namespace engine;
using physics_test::EngineRagdoll;
using physics_test::PhysicsTest;

namespace {
// A 1 m rod along +x from its node, hanging on a joint at the node.
Node* Rod(const glm::vec3& at, float drag) {
    Node* n = PhysicsTest::Root("Rod", at);
    BoxCollider* box = PhysicsTest::Box(n, {1.0f, 0.1f, 0.1f});
    // Moved by half its length, the box reaches from x = 0 to x = 1 and the node sits at the rod's
    // end, where the joint holds it.
    box->center = {0.5f, 0.0f, 0.0f};
    Rigidbody* rb = PhysicsTest::Body(n);
    rb->drag = drag;
    rb->angularDrag = drag;
    return n;
}

// How far the rod's tip has turned down about z (degrees, negative down).
float Droop(const Node* rod) {
    // The rod's direction is read in the xy plane: level is (1, 0) and gives 0, straight down is
    // (0, -1) and gives -90.
    const glm::vec3 d = rod->GetRotation() * glm::vec3(1, 0, 0);
    return glm::degrees(std::atan2(d.y, d.x));
}

// How far the rod has turned about its own length (degrees).
float Twist(const Node* rod) {
    // Follows the rod's own y axis in the yz plane. A turn of 30 degrees about x takes it to (0,
    // cos 30, sin 30), which reads as 30. This holds only while the rod still points along x.
    const glm::vec3 y = rod->GetRotation() * glm::vec3(0, 1, 0);
    return glm::degrees(std::atan2(y.z, y.y));
}

// A solver that blows up yields infinities or NaN. Ordered comparisons with NaN are false, so a
// running maximum can miss them and they are tested for directly.
bool Finite(const glm::vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
} // namespace

struct HingeCase {
    const char* name;
    bool useLimits;
    glm::vec2 limits;
    float droop;   // where the rod comes to rest
};
// Lets gtest print the name of a case instead of its raw bytes. It must be in the same namespace
// as the struct to be found.
void PrintTo(const HingeCase& c, std::ostream* os) { *os << c.name; }


class HingeLimits : public PhysicsTest, public ::testing::WithParamInterface<HingeCase> {};

TEST_P(HingeLimits, HoldTheAngleAboutTheAxisWithinRange) {
    const HingeCase& c = GetParam();
    // The drag takes energy out of the swing, so the rod has come to rest after 250 steps, which
    // is 5 s.
    Node* rod = Rod({0, 3, 0}, 2.0f);
    auto* hinge = rod->AddComponent<HingeJoint>();
    hinge->axis = {0, 0, 1};
    hinge->useLimits = c.useLimits;
    hinge->limits = c.limits;
    Steps(250);
    EXPECT_NEAR(Droop(rod), c.droop, 3.0f);
    EXPECT_LT(glm::length(rod->GetPosition() - glm::vec3(0, 3, 0)), 0.01f);   // hangs on its pivot
    // Only z turns: the rod stays in its plane.
    EXPECT_NEAR((rod->GetRotation() * glm::vec3(1, 0, 0)).z, 0.0f, 1e-3f);
}

// Gravity pulls the rod towards negative angles, so it rests on the lower end of its range: -30
// for {-30, 0} and level for {0, 30}. The pair {0, -45} must act like {-45, 0}. Without limits the
// rod hangs straight down.
INSTANTIATE_TEST_SUITE_P(Ranges, HingeLimits,
                         ::testing::Values(HingeCase{"Free", false, {0, 0}, -90.0f},
                                           HingeCase{"DownToMinus30", true, {-30, 0}, -30.0f},
                                           HingeCase{"OnlyUpwards", true, {0, 30}, 0.0f},
                                           HingeCase{"ReversedPairReadsTheSame", true, {0, -45}, -45.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

// The two swing limits always differ, so a mix-up between them changes the angle at which the rod
// comes to rest.
struct SwingCase {
    const char* name;
    glm::vec3 swingAxis;
    float swing1, swing2;
    float droop;
};
void PrintTo(const SwingCase& c, std::ostream* os) { *os << c.name; }


class CharacterSwing : public PhysicsTest, public ::testing::WithParamInterface<SwingCase> {};

TEST_P(CharacterSwing, LimitsTheConeAboutTheRightAxes) {
    const SwingCase& c = GetParam();
    Node* rod = Rod({0, 3, 0}, 2.0f);
    auto* joint = rod->AddComponent<CharacterJoint>();
    joint->axis = {1, 0, 0};
    joint->swingAxis = c.swingAxis;
    joint->swing1Limit = c.swing1;
    joint->swing2Limit = c.swing2;
    Steps(250);
    EXPECT_NEAR(Droop(rod), c.droop, 4.0f);
    EXPECT_LT(glm::length(rod->GetPosition() - glm::vec3(0, 3, 0)), 0.01f);
}

// The rod droops about z. With the swing axis on z the first limit stops it. With the swing axis
// on y the third axis, at right angles to x and y, is z, so the second limit does. In the last
// case the part of {0.5, 0, 1} along the joint axis x is dropped, which leaves z again.
INSTANTIATE_TEST_SUITE_P(Axes, CharacterSwing,
                         ::testing::Values(SwingCase{"Swing1AboutSwingAxis", {0, 0, 1}, 20, 60, -20.0f},
                                           SwingCase{"Swing1Wide", {0, 0, 1}, 60, 20, -60.0f},
                                           SwingCase{"Swing2AboutTheThirdAxis", {0, 1, 0}, 60, 20, -20.0f},
                                           SwingCase{"SwingAxisMadePerpendicular", {0.5f, 0, 1}, 20, 60, -20.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsTest, CharacterJointTwistStopsAtEachEndOfAnUnevenRange) {
    struct Case {
        float spin;    // rad/s about the rod
        float stop;    // where the twist turns back (degrees)
    };
    // The range is uneven, so limits that were swapped or had the wrong sign would stop the rod at
    // the wrong angle. One spin runs towards each end.
    for (const Case& c : {Case{2.0f, 50.0f}, Case{-2.0f, -10.0f}}) {
        // The rod's weight lies to one side of the joint and would make it swing, but only the
        // twist is to be measured.
        Physics::gravity = glm::vec3(0.0f);
        Node* rod = Rod({0, 3, 0}, 0.0f);
        auto* joint = rod->AddComponent<CharacterJoint>();
        joint->axis = {1, 0, 0};
        joint->lowTwistLimit = -10.0f;
        joint->highTwistLimit = 50.0f;
        Steps(1);
        rod->GetComponent<Rigidbody>()->SetAngularVelocity({c.spin, 0, 0});
        // The twist grows until the limit turns the rod back, and the first smaller reading ends
        // the search. At 2 rad/s a step of 0.02 s turns it by about 2.3 degrees, so the tolerance
        // of 2.5 allows for about one step.
        float extreme = 0.0f;
        for (int i = 0; i < 100; ++i) {
            Steps(1);
            const float t = Twist(rod);
            if (std::abs(t) < std::abs(extreme)) break;   // turned back
            extreme = t;
        }
        EXPECT_NEAR(extreme, c.stop, 2.5f) << "spin " << c.spin;
        EXPECT_NEAR((rod->GetRotation() * glm::vec3(1, 0, 0)).x, 1.0f, 1e-3f);   // a pure twist
        // The next case builds its rod in the same place, so this one has to go first.
        Destroy(rod);
    }
}

TEST_F(PhysicsTest, FixedJointHoldsToTheWorldAndCarriesABody) {
    Node* held = Root("Held", {0, 3, 0});
    held->localRotation = glm::angleAxis(glm::radians(20.0f), glm::vec3(0, 0, 1));
    // The box sits 1 m to the side of the node, so its weight tries to turn the joint as well as
    // pull it down.
    Box(held, glm::vec3(0.5f))->center = {1.0f, 0.0f, 0.0f};
    Body(held, 5.0f);
    // With no connected body the joint holds to the world.
    held->AddComponent<FixedJoint>();

    Node* a = Root("A", {5, 5, 0});
    Box(a, glm::vec3(0.4f));
    Body(a, 2.0f);
    Node* b = Root("B", {5.6f, 5.3f, 0});
    Box(b, glm::vec3(0.3f));
    Body(b, 1.0f);
    b->AddComponent<FixedJoint>()->connectedBody = a->GetComponent<Rigidbody>();

    Steps(50);
    EXPECT_LT(glm::length(held->GetPosition() - glm::vec3(0, 3, 0)), 0.01f);
    // A quaternion and its negative are the same rotation, hence the absolute value. A dot product
    // of 0.9999 allows about 1.6 degrees between the two.
    EXPECT_GT(std::abs(glm::dot(held->GetRotation(), glm::angleAxis(glm::radians(20.0f), glm::vec3(0, 0, 1)))), 0.9999f);
    EXPECT_LT(a->GetPosition().y, 5.0f - 1.0f);   // both fell...
    // The joint keeps the spacing the bodies had at the start, (0.6, 0.3), which is about 0.67 m,
    // while both of them fall.
    EXPECT_NEAR(glm::length(b->GetPosition() - a->GetPosition()), glm::length(glm::vec3(0.6f, 0.3f, 0)), 0.01f);
}

TEST_F(PhysicsTest, JointWhoseConnectedBodyIsDestroyedLetsGoUntilGivenANewOne) {
    Node* upper = Root("Upper", {0, 5, 0});
    Box(upper, glm::vec3(0.3f));
    // The upper body has no weight of its own, so any way it moves down comes from the lower one
    // pulling through the joint.
    Body(upper)->useGravity = false;
    Node* lower = Root("Lower", {0, 4.5f, 0});
    Box(lower, glm::vec3(0.3f));
    Body(lower);
    auto* hinge = lower->AddComponent<HingeJoint>();
    hinge->connectedBody = upper->GetComponent<Rigidbody>();
    Steps(20);
    EXPECT_GT(upper->GetPosition().y, 4.7f - 0.5f);   // the free upper is dragged along by the lower
    const float y = lower->GetPosition().y;

    Destroy(upper);
    Steps(20);
    // The joint must not keep a pointer to the destroyed body. It stays on its node without effect
    // until it is given another one.
    EXPECT_EQ(hinge->connectedBody, nullptr);
    EXPECT_LT(lower->GetPosition().y, y - 0.3f);   // falls freely now

    // The hook is placed 0.5 m above wherever the lower body has fallen to, the same spacing the
    // first pair had.
    Node* hook = Root("Hook", lower->GetPosition() + glm::vec3(0, 0.5f, 0));
    Box(hook, glm::vec3(0.3f));
    Body(hook, 1.0f, true);
    hinge->connectedBody = hook->GetComponent<Rigidbody>();
    // One step lets the joint take up the new body before the position to compare with is read.
    Steps(1);
    const glm::vec3 held = lower->GetPosition();
    Steps(50);
    EXPECT_LT(glm::length(lower->GetPosition() - held), 0.02f);   // hangs on the hook
}

TEST_F(PhysicsTest, SceneFileBuildsBodiesCollidersAndJointsByNodePath) {
    // The joint names its connected body by node path. Lower sits 0.5 below Upper at y = 4, so its
    // pivot is at 3.5 in the world, which is the height checked further down.
    const nlohmann::json doc = R"({
      "name": "Rig",
      "nodes": [
        { "name": "Upper", "position": [0, 4, 0],
          "components": [
            { "type": "Rigidbody", "mass": 2, "isKinematic": true },
            { "type": "BoxCollider", "size": [0.2, 0.5, 0.2], "center": [0, -0.25, 0] } ],
          "children": [
            { "name": "Lower", "position": [0, -0.5, 0],
              "components": [
                { "type": "Rigidbody", "mass": 1, "drag": 0.5, "angularDrag": 2 },
                { "type": "CapsuleCollider", "radius": 0.05, "height": 0.5, "direction": 1, "center": [0, -0.25, 0] },
                { "type": "HingeJoint", "connectedBody": "Upper", "axis": [1, 0, 0],
                  "useLimits": true, "limits": [-10, 10] } ] } ] },
        { "name": "Sensor", "position": [0, 0, 0],
          "components": [ { "type": "SphereCollider", "radius": 0.4, "isTrigger": true } ] } ]
    })"_json;
    SceneManager::building = true;
    auto scene = SceneFile::FromJson(doc, "Rig");
    SceneManager::building = false;
    ASSERT_TRUE(scene);
    EXPECT_TRUE(SceneFile::lastErrors.empty());
    SceneManager::SetActive(std::move(scene));

    Node* lower = SceneManager::Active().Find("Upper/Lower");
    ASSERT_NE(lower, nullptr);
    auto* hinge = lower->GetComponent<HingeJoint>();
    ASSERT_NE(hinge, nullptr);
    EXPECT_EQ(hinge->ConnectedRigidbody(), SceneManager::Active().Find("Upper")->GetComponent<Rigidbody>());
    EXPECT_FLOAT_EQ(lower->GetComponent<Rigidbody>()->drag, 0.5f);
    EXPECT_TRUE(SceneManager::Active().Find("Sensor")->GetComponent<SphereCollider>()->isTrigger);

    // At 20 rad/s the body would turn by more than 1000 degrees in a second if nothing stopped it,
    // so the limits of 10 degrees are really put to use.
    lower->GetComponent<Rigidbody>()->SetAngularVelocity({20, 0, 0});
    Steps(50);
    // The file gives no connected anchor. It is worked out from the pose: the pivot lies 0.5 below
    // Upper, which is (0, -0.5, 0) in that node's space.
    EXPECT_NEAR(glm::length(hinge->connectedAnchor - glm::vec3(0, -0.5f, 0)), 0.0f, 1e-5f);
    EXPECT_LT(glm::length(lower->GetPosition() - glm::vec3(0, 3.5f, 0)), 0.01f);
    const glm::vec3 down = lower->GetRotation() * glm::vec3(0, -1, 0);
    // Hanging straight down gives atan2(0, 1) = 0. The bound allows 2 degrees beyond the limit.
    EXPECT_LT(std::abs(glm::degrees(std::atan2(down.z, -down.y))), 12.0f);   // the limits held the spin
}

TEST_F(PhysicsTest, RagdollDroppedOnAFloorStaysInOnePiece) {
    Floor();
    EngineRagdoll r = EngineRagdoll::Build(SceneManager::Active(), {0, 1.0f, 0});
    ASSERT_EQ(r.bodies.size(), 15u);
    // Turning the root tilts the whole tree under it, so the ragdoll lands at an angle. This is
    // done before the first step.
    r.nodes[0]->localRotation = glm::angleAxis(glm::radians(35.0f), glm::normalize(glm::vec3(1, 0, 1)));
    float worst = 0.0f;
    for (int i = 0; i < 500; ++i) {   // 10 s
        Steps(1);
        // The worst gap over the whole run is kept, because a joint that tears on impact may have
        // closed again by the end.
        worst = std::max(worst, r.WorstJointGap());
        for (Node* n : r.nodes) ASSERT_TRUE(Finite(n->GetPosition())) << n->name << " at step " << i;
    }
    EXPECT_LT(worst, 0.05f);
    float fastest = 0.0f;
    for (Rigidbody* rb : r.bodies) fastest = std::max(fastest, glm::length(rb->GetVelocity()));
    EXPECT_LT(fastest, 0.2f);   // come to rest, not jittering or drifting apart
    for (Node* n : r.nodes) EXPECT_GT(n->GetPosition().y, -0.02f) << n->name;
    EXPECT_LT(r.nodes[0]->GetPosition().y, 0.5f);   // it did fall
}

TEST_F(PhysicsTest, RagdollHeldAtThePelvisAndThrownForwardStaysInOnePiece) {
    // The cabin moves the ragdoll's parent away from the world's origin, so a mix-up between local
    // and world positions would show.
    Node* cabin = Root("Cabin", {0, 0, -6});
    EngineRagdoll r = EngineRagdoll::Build(SceneManager::Active(), {0, 0.2f, 0}, cabin);
    r.bodies[0]->isKinematic = true;
    // The very high drag nearly stops the bodies while the joints settle for 25 steps. Normal
    // values follow before the pulse, which drag would otherwise swallow.
    for (Rigidbody* rb : r.bodies) {
        rb->drag = 1000.0f;
        rb->angularDrag = 1000.0f;
    }
    Steps(25);
    for (Rigidbody* rb : r.bodies) {
        rb->drag = 0.0f;
        rb->angularDrag = 0.05f;
    }
    // A half-sine pulse over 0.3 s on every body, as a crash gives it.
    float worst = 0.0f;
    for (int i = 0; i < 150; ++i) {
        const float t = static_cast<float>(i) * Time::fixedDeltaTime;
        // The pulse rises from 0 to its peak at 0.15 s and is back at 0 by 0.3 s, about the first
        // 15 steps. The rest of the 3 s shows whether the joints recover.
        const float s = t < 0.3f ? std::sin(3.14159265f * t / 0.3f) : 0.0f;
        for (Rigidbody* rb : r.bodies) {
            // Bodies that have been almost still may have gone to sleep, so each is woken before
            // it is pushed.
            rb->WakeUp();
            rb->AddForce(glm::vec3(0, 40, 80) * s);
        }
        Steps(1);
        worst = std::max(worst, r.WorstJointGap());
        for (Node* n : r.nodes) ASSERT_TRUE(Finite(n->GetPosition())) << n->name << " at step " << i;
    }
    EXPECT_LT(worst, 0.05f);
    // A kinematic body does not yield to forces or joints, hence the tiny tolerance. The point is
    // the cabin's z of -6 together with the raised pelvis at 1.2.
    EXPECT_LT(glm::length(r.nodes[0]->GetPosition() - glm::vec3(0, 1.2f, -6)), 1e-5f);   // the held pelvis
    EXPECT_GT(r.nodes[2]->GetPosition().z, -6.0f);                                          // the head went forward
}
