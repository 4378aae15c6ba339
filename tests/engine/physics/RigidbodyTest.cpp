// Bodies: pose write-back, kinematic following, forces, drag, sleep, and
// components or settings that change while the scene runs.
#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/physics/CapsuleCollider.h"
#include "tests/engine/physics/PhysicsFixture.h"

using namespace engine;
using physics_test::PhysicsTest;

namespace {
constexpr float kDt = Time::fixedDeltaTime;
// Must match the size of Physics::gravity.y: the velocity checks use this constant while
// FallDistance reads the engine's own setting.
constexpr float kG = 9.81f;

void ExpectNear(const glm::vec3& actual, const glm::vec3& expected, float tolerance) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}
} // namespace

// The parent fields are used only when hasParent is true.
struct FallCase {
    const char* name;
    bool hasParent;
    glm::vec3 parentPosition;
    glm::quat parentRotation;
    glm::vec3 parentScale;
};
void PrintTo(const FallCase& c, std::ostream* os) { *os << c.name; }


class FallingBody : public PhysicsTest, public ::testing::WithParamInterface<FallCase> {};

// The solver works in world space, while a node stores its pose relative to its parent. Whatever
// the parent, the same world fall has to come out.
TEST_P(FallingBody, WritesItsWorldPoseToItsNode) {
    const FallCase& c = GetParam();
    Node* holder = nullptr;
    Node* n;
    if (c.hasParent) {
        holder = Root("Holder", c.parentPosition);
        holder->localRotation = c.parentRotation;
        holder->localScale = c.parentScale;
        n = holder->CreateChild("Ball");
        // Sets the world position, so each case starts at the same point. Under ScaledParent, at y
        // = 2 with scale 2, the local y becomes (10 - 2) / 2 = 4.
        n->SetPosition({1.0f, 10.0f, -2.0f});
    } else {
        n = Root("Ball", {1.0f, 10.0f, -2.0f});
    }
    const glm::quat startRotation = n->GetRotation();
    n->AddComponent<SphereCollider>()->radius = 0.25f;
    Rigidbody* rb = Body(n);
    // Without angular drag, a spin picked up by mistake would not die out before the rotation
    // check.
    rb->angularDrag = 0.0f;

    const int steps = 30;
    Steps(steps);

    ExpectNear(n->GetPosition(), {1.0f, 10.0f - FallDistance(steps), -2.0f}, 1e-3f);
    // The speed grows by g * dt per step however many substeps are taken; only the distance
    // depends on them, which is why the position check goes through FallDistance.
    EXPECT_NEAR(rb->GetVelocity().y, -kG * kDt * steps, 1e-3f);
    // A quaternion and its negative are the same rotation, hence the absolute value.
    EXPECT_GT(std::abs(glm::dot(n->GetRotation(), startRotation)), 0.99999f);   // no spin from falling
    if (holder) ExpectNear(holder->GetPosition(), c.parentPosition, 1e-6f);     // the parent stays put
}

INSTANTIATE_TEST_SUITE_P(
    Parents, FallingBody,
    ::testing::Values(FallCase{"Root", false, {}, glm::quat(1, 0, 0, 0), glm::vec3(1.0f)},
                      FallCase{"OffsetParent", true, {3, 1, 2}, glm::quat(1, 0, 0, 0), glm::vec3(1.0f)},
                      FallCase{"TurnedParent", true, {-2, 4, 0},
                               glm::angleAxis(glm::radians(70.0f), glm::normalize(glm::vec3(1, 2, 0))), glm::vec3(1.0f)},
                      FallCase{"ScaledParent", true, {0, 2, 5}, glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0)),
                               glm::vec3(2.0f)}),
    [](const auto& info) { return std::string(info.param.name); });

// The expected change is for a single step and is added to the starting velocity.
struct ForceCase {
    const char* name;
    ForceMode mode;
    glm::vec3 vector;
    float mass;
    glm::vec3 velocityChange;   // expected after one step
};
void PrintTo(const ForceCase& c, std::ostream* os) { *os << c.name; }


class ForceModes : public PhysicsTest, public ::testing::WithParamInterface<ForceCase> {};

TEST_P(ForceModes, ChangeTheVelocityAsTheirModeSays) {
    const ForceCase& c = GetParam();
    Node* n = Root("Crate", {0, 5, 0});
    Box(n, glm::vec3(0.5f));
    Rigidbody* rb = Body(n, c.mass);
    rb->useGravity = false;
    // A starting speed at right angles to the pushes shows that a force adds to the velocity and
    // does not replace it.
    rb->SetVelocity({0.0f, 1.0f, 0.0f});
    Steps(1);

    rb->AddForce(c.vector, c.mode);
    Steps(1);
    ExpectNear(rb->GetVelocity(), glm::vec3(0, 1, 0) + c.velocityChange, 1e-5f);

    // A force is used up by the step it acted in.
    Steps(1);
    ExpectNear(rb->GetVelocity(), glm::vec3(0, 1, 0) + c.velocityChange, 1e-5f);
}

// With a mass of 2, Force gives 10 / 2 * dt and Impulse gives 10 / 2 = 5 at once. Acceleration and
// VelocityChange ignore the mass; the first is still scaled by dt, the second is taken as it is.
INSTANTIATE_TEST_SUITE_P(
    Modes, ForceModes,
    ::testing::Values(ForceCase{"Force", ForceMode::Force, {10, 0, -4}, 2.0f, {10 / 2.0f * kDt, 0, -4 / 2.0f * kDt}},
                      ForceCase{"Acceleration", ForceMode::Acceleration, {10, 0, 0}, 2.0f, {10 * kDt, 0, 0}},
                      ForceCase{"Impulse", ForceMode::Impulse, {10, 0, 0}, 2.0f, {5, 0, 0}},
                      ForceCase{"VelocityChange", ForceMode::VelocityChange, {0, 0, 3}, 2.0f, {0, 0, 3}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsTest, ForcesAddUpUntilTheStepAndSkipKinematicBodies) {
    Node* a = Root("A", {0, 5, 0});
    Box(a, glm::vec3(0.5f));
    Rigidbody* rb = Body(a, 4.0f);
    rb->useGravity = false;
    Node* k = Root("K", {3, 5, 0});
    Box(k, glm::vec3(0.5f));
    Rigidbody* kin = Body(k, 1.0f, true);
    Steps(1);

    // Three pushes of 8 on a mass of 4 make 24 / 4 = 6 m/s² for one step. If a later call replaced
    // an earlier one, only 2 would be left.
    for (int i = 0; i < 3; ++i) rb->AddForce({0, 0, 8});
    kin->AddForce({0, 0, 100});
    Steps(1);
    EXPECT_NEAR(rb->GetVelocity().z, 3 * 8 / 4.0f * kDt, 1e-5f);
    EXPECT_EQ(kin->GetVelocity(), glm::vec3(0.0f));
    EXPECT_EQ(k->GetPosition(), glm::vec3(3, 5, 0));
}

// The node is moved by code and the body takes its velocity from that move, which is what lets it
// push the ball.
TEST_F(PhysicsTest, KinematicBodyFollowsItsNodeWithTheVelocityOfTheMove) {
    Node* k = Root("Paddle", {0, 0.5f, 0});
    BoxCollider* box = Box(k, {0.2f, 1.0f, 1.0f});
    // Lifts the centre of mass 0.25 above the node's origin, so the check in the loop would notice
    // if the two were mixed up.
    box->center = {0.0f, 0.25f, 0.0f};
    Rigidbody* kin = Body(k, 1.0f, true);
    Node* ball = Root("Ball", {1.0f, 0.5f, 0});
    ball->AddComponent<SphereCollider>()->radius = 0.2f;
    Rigidbody* rb = Body(ball);
    rb->useGravity = false;
    Steps(1);

    // Five moves take the paddle's front face from 0.1 to 0.6. The ball's near side is at 0.8, so
    // nothing touches yet and the velocity is that of the move alone.
    for (int i = 1; i <= 5; ++i) {
        k->localPosition.x += 0.1f;
        Steps(1);
        ExpectNear(kin->GetWorldCenterOfMass(), k->localPosition + glm::vec3(0, 0.25f, 0), 1e-5f);
    }
    ExpectNear(kin->GetVelocity(), {0.1f / kDt, 0, 0}, 1e-3f);
    // A ray sees the body where the node went.
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({-5, 0.5f, 0}, {1, 0, 0}, 20.0f, Layers::kAll, &hit));
    // The ray comes from the left and meets the back face, half the thickness of 0.2 behind the
    // node at 0.5.
    EXPECT_NEAR(hit.point.x, 0.5f - 0.1f, 1e-3f);

    // Ten more moves bring the front face to 1.6, past the ball's starting point at 1.0. Contact
    // is due after the second or third of them.
    for (int i = 0; i < 10; ++i) {
        k->localPosition.x += 0.1f;
        Steps(1);
    }
    EXPECT_GT(rb->GetVelocity().x, 1.0f);   // pushed along, not passed through
    EXPECT_GT(ball->GetPosition().x, k->GetPosition().x);
}

TEST_F(PhysicsTest, ReleasedKinematicBodyKeepsItsMotionAndCanBeHeldAgain) {
    Node* n = Root("Hand", {0, 3, 0});
    Box(n, glm::vec3(0.2f));
    Rigidbody* rb = Body(n, 1.0f, true);
    Steps(1);
    for (int i = 0; i < 5; ++i) {
        n->localPosition.z += 0.05f;
        Steps(1);
    }
    // On release the body keeps the velocity of its last moves, 0.05 / dt along z, and gravity
    // starts to act.
    rb->isKinematic = false;
    Steps(10);
    EXPECT_NEAR(rb->GetVelocity().z, 0.05f / kDt, 0.05f);    // still moving forward
    // Ten steps have passed since the release; comparing with nine leaves one step of slack.
    EXPECT_LT(rb->GetVelocity().y, -kG * kDt * 9);           // and falling now
    EXPECT_LT(n->GetPosition().y, 3.0f - FallDistance(9));

    rb->isKinematic = true;
    Steps(1);
    // Read after one step as a kinematic body, so the pose compared below is the one at which the
    // fall was stopped.
    const glm::vec3 held = n->GetPosition();
    Steps(20);
    ExpectNear(n->GetPosition(), held, 1e-6f);
    n->localPosition = {5, 5, 5};
    Steps(1);
    ExpectNear(rb->GetWorldCenterOfMass(), {5, 5, 5}, 1e-5f);
}

// The rows with drag 1 and 10 divide the speed by 1 + drag * dt, applied once per step and not
// once per substep.
TEST_F(PhysicsTest, DragScalesTheVelocityEveryStep) {
    struct Case {
        float drag;
        float expected;   // speed after one step from 10 m/s
    };
    const Case cases[] = {{0.0f, 10.0f}, {1.0f, 10.0f / (1.0f + kDt)}, {10.0f, 10.0f / (1.0f + 10 * kDt)}, {1000.0f, 0.0f}};
    for (const Case& c : cases) {
        Node* n = Root("Puck", {0, 10, 0});
        Box(n, glm::vec3(0.3f));
        Rigidbody* rb = Body(n);
        rb->useGravity = false;
        rb->drag = c.drag;
        // This step puts the body into the simulation before the speed is set, so that the drag of
        // exactly one step acts on the 10 m/s.
        Steps(1);
        rb->SetVelocity({10, 0, 0});
        Steps(1);
        EXPECT_NEAR(rb->GetVelocity().x, c.expected, 1e-3f) << "drag " << c.drag;
        // All cases share one scene and one starting point, so the puck is removed before the next
        // is placed there.
        Destroy(n);
    }
}

TEST_F(PhysicsTest, MovingASimulatedNodeByCodeTeleportsTheBody) {
    Floor();
    Node* n = Root("Crate", {0, 5, 0});
    Box(n, glm::vec3(0.5f));
    Rigidbody* rb = Body(n);
    Steps(10);
    // Read before the move, because the teleport changes the position but must leave the velocity
    // alone.
    const float vy = rb->GetVelocity().y;

    n->localPosition = {8, 20, 1};
    Steps(1);
    EXPECT_NEAR(n->GetPosition().x, 8.0f, 1e-4f);
    EXPECT_NEAR(n->GetPosition().z, 1.0f, 1e-4f);
    EXPECT_NEAR(n->GetPosition().y, 20.0f + (vy - kG * kDt) * kDt, 1e-3f);   // the fall goes on from there

    // Half the box is 0.25, so it starts 0.01 above its resting height. The velocity has to be
    // cleared as well, since it outlives a teleport and the crate would hit the floor at the speed
    // of its fall.
    rb->SetPosition({-3, 0.25f + 0.01f, 0});
    rb->SetVelocity(glm::vec3(0.0f));
    Steps(100);
    EXPECT_NEAR(n->GetPosition().x, -3.0f, 1e-3f);
    EXPECT_NEAR(n->GetPosition().y, 0.25f, 0.02f);   // resting on the floor
}

// Here the body leads and the node follows, the reverse of moving a kinematic node by code. The
// pose is reached within one step, so the velocities are the whole move divided by dt: 0.2 / dt
// upwards and 30 degrees / dt about y.
TEST_F(PhysicsTest, MovePositionCarriesAKinematicBodyThereInTheNextStep) {
    Node* n = Root("Lift", {0, 1, 0});
    Box(n, glm::vec3(0.5f));
    Rigidbody* rb = Body(n, 1.0f, true);
    Steps(1);
    rb->MovePosition({0, 1.2f, 0});
    rb->MoveRotation(glm::angleAxis(glm::radians(30.0f), glm::vec3(0, 1, 0)));
    Steps(1);
    ExpectNear(n->GetPosition(), {0, 1.2f, 0}, 1e-6f);
    EXPECT_NEAR(rb->GetVelocity().y, 0.2f / kDt, 1e-3f);
    EXPECT_NEAR(rb->GetAngularVelocity().y, glm::radians(30.0f) / kDt, 1e-2f);
}

TEST_F(PhysicsTest, SleepingBodyStaysUntilWokenOrPushed) {
    Node* n = Root("Sleeper", {0, 5, 0});
    Box(n, glm::vec3(0.5f));
    Rigidbody* rb = Body(n);
    Steps(1);
    rb->Sleep();
    Steps(10);
    EXPECT_TRUE(rb->IsSleeping());
    EXPECT_NEAR(n->GetPosition().y, 5.0f - FallDistance(1), 1e-5f);

    rb->WakeUp();
    Steps(5);
    EXPECT_FALSE(rb->IsSleeping());
    // The second fall starts from rest: the distance is that of 1 step plus that of 5, which is
    // less than that of 6 in a row. Sleep therefore drops the velocity, and WakeUp does not bring
    // it back.
    EXPECT_NEAR(n->GetPosition().y, 5.0f - FallDistance(1) - FallDistance(5), 1e-4f);

    rb->Sleep();
    rb->AddForce({0, 0, 50});
    // No step runs in between, so AddForce itself has to wake the body.
    EXPECT_FALSE(rb->IsSleeping());
}

TEST_F(PhysicsTest, BodyAtRestFallsAsleepAndWakesWhenItsFloorTurnsIntoATrigger) {
    Node* floor = Floor();
    // Half of 0.5 plus a gap of 0.01, so the crate settles almost at once and has most of the 200
    // steps to fall asleep.
    Node* n = Root("Crate", {0, 0.26f, 0});
    Box(n, glm::vec3(0.5f));
    Rigidbody* rb = Body(n);
    Steps(200);
    EXPECT_TRUE(rb->IsSleeping());
    EXPECT_NEAR(n->GetPosition().y, 0.25f, 0.02f);

    // A sleeping body is not moved by gravity, so turning its support into a trigger has to wake
    // it as well as end the contact. Otherwise the crate would go on hanging at 0.25.
    floor->GetComponent<BoxCollider>()->isTrigger = true;
    Steps(50);
    EXPECT_LT(n->GetPosition().y, -1.0f);
}

TEST_F(PhysicsTest, ComponentsAddedAtRunTimeJoinTheSimulation) {
    Floor();
    // A body without colliders falls through the floor until it gets one.
    Node* n = Root("Late", {0, 1, 0});
    Rigidbody* rb = Body(n);
    Steps(10);
    EXPECT_LT(n->GetPosition().y, 1.0f);
    n->AddComponent<SphereCollider>()->radius = 0.3f;
    // The sphere comes to rest with its centre one radius, 0.3, above the floor.
    Steps(100);
    EXPECT_NEAR(n->GetPosition().y, 0.3f, 0.02f);

    // A static collider becomes part of a body added above it later.
    Node* crate = Root("Crate", {2, 3, 0});
    Node* shape = crate->CreateChild("Shape");
    Box(shape, glm::vec3(0.4f));
    Steps(10);
    // Without a body on the node or above it, the collider is static, so the crate has not moved
    // at all, and exact equality holds.
    EXPECT_EQ(crate->GetPosition(), glm::vec3(2, 3, 0));
    EXPECT_EQ(shape->GetComponent<BoxCollider>()->AttachedRigidbody(), nullptr);
    Rigidbody* late = Body(crate);
    // The collider finds its new body at once, before a step has run.
    EXPECT_EQ(shape->GetComponent<BoxCollider>()->AttachedRigidbody(), late);
    Steps(150);
    EXPECT_NEAR(crate->GetPosition().y, 0.2f, 0.02f);
    EXPECT_GT(rb->GetPosition().y, 0.0f);
}

TEST_F(PhysicsTest, DeactivatedNodeLeavesTheSimulationAndComesBack) {
    Node* n = Root("Ghost", {0, 5, 0});
    Box(n, glm::vec3(0.5f));
    Body(n);
    Steps(5);
    n->SetActive(false);
    const glm::vec3 frozen = n->GetPosition();
    Steps(20);
    EXPECT_EQ(n->GetPosition(), frozen);
    // The node's collider is the only one in this scene, so a ray at the frozen height misses only
    // if it left together with the body.
    EXPECT_FALSE(Physics::Raycast({-5, frozen.y, 0}, {1, 0, 0}));
    n->SetActive(true);
    Steps(5);
    EXPECT_LT(n->GetPosition().y, frozen.y);
}

// Two equal spheres at local x = 0 and x = 2 balance at x = 1, away from the node's origin. The
// quarter turn shows whether that centre is rotated into world space.
TEST_F(PhysicsTest, CentreOfMassFollowsTheColliders) {
    Node* n = Root("Dumbbell", {0, 5, 0});
    n->localRotation = glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0));
    for (float x : {0.0f, 2.0f}) {
        Node* end = n->CreateChild("End");
        end->localPosition = {x, 0, 0};
        end->AddComponent<SphereCollider>()->radius = 0.3f;
    }
    Rigidbody* rb = Body(n);
    rb->useGravity = false;
    Steps(1);
    // (1, 0, 0) turned 90 degrees about y is (0, 0, -1).
    ExpectNear(rb->GetWorldCenterOfMass(), {0, 5, -1}, 1e-4f);

    // A push through the centre moves it without turning it.
    rb->AddForce({0, 10, 0}, ForceMode::Impulse);
    // The impulse before this acts at the centre of mass. Had it acted at the node's origin, one
    // metre to the side, the body would spin.
    Steps(10);
    EXPECT_LT(glm::length(rb->GetAngularVelocity()), 1e-4f);
    // Off centre, it turns.
    rb->AddForceAtPosition({0, 1, 0}, n->TransformPoint({2, 0, 0}), ForceMode::Impulse);
    // The point pushed is the far sphere's centre, one metre from the centre of mass, and that
    // lever arm gives the turn.
    Steps(1);
    EXPECT_GT(glm::length(rb->GetAngularVelocity()), 0.1f);
}

TEST_F(PhysicsTest, BadMassIsReplacedByASmallOneWithALogLine) {
    Floor();
    Node* n = Root("Feather", {0, 0.5f, 0});
    Box(n, glm::vec3(0.2f));
    Rigidbody* rb = Body(n, -3.0f);
    int warnings = 0;
    // Counts only warnings that name this node, so other log output does not disturb the result.
    // The sink holds a reference to a local variable and must be taken out again before the test
    // returns.
    auto previous = Log::SetSink([&](Log::Level level, std::string_view line) {
        if (level == Log::Level::Warning && line.find("Feather") != std::string_view::npos) ++warnings;
    });
    Steps(60);
    Log::SetSink(previous);
    // The mass stays at -3 through all 60 steps, so a count of one means that the warning is given
    // once and not at each step.
    EXPECT_EQ(warnings, 1);
    EXPECT_NEAR(n->GetPosition().y, 0.1f, 0.02f);   // still simulated: it fell onto the floor
    EXPECT_TRUE(std::isfinite(rb->GetVelocity().y));
}

// Covers the order inside a frame: FixedUpdate runs first and the solver after it, so a push is
// not held over to the next step.
TEST_F(PhysicsTest, ForceAddedInFixedUpdateActsInThatSameStep) {
    class Pusher : public Component {
    public:
        Rigidbody* target = nullptr;
        // Uses target without a check, so it has to be set before the first step runs.
        void FixedUpdate() override { target->AddForce({0, 0, 10}); }
    };
    Node* n = Root("Sled", {0, 5, 0});
    Box(n, glm::vec3(0.5f));
    Rigidbody* rb = Body(n, 2.0f);
    rb->useGravity = false;
    n->AddComponent<Pusher>()->target = rb;
    Steps(1);   // Start comes after this frame's fixed step: no push yet
    EXPECT_EQ(rb->GetVelocity().z, 0.0f);
    Steps(3);
    // Three pushes of 10 on a mass of 2 add 5 * dt each. If a push acted one step late, only two
    // of them would show here.
    EXPECT_NEAR(rb->GetVelocity().z, 3 * 10 / 2.0f * kDt, 1e-5f);
}
