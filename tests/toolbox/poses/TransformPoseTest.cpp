// Pose arithmetic: composition, relative poses, interpolation ends and the
// rigid-body drive helpers on real bodies.
#include <cmath>

#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "tests/toolbox/poses/PoseFixture.h"
#include "toolbox/presentation/TransformPose.h"

using ostrane::TransformPose;

namespace {

struct PosePair {
    const char* name;
    TransformPose a, b;
};
void PrintTo(const PosePair& c, std::ostream* os) { *os << c.name; }

// The names become part of the test names, so they have to be unique and free of spaces. glm::quat
// takes w first, which makes (1, 0, 0, 0) the identity.
const PosePair kPairs[] = {
    {"identities", TransformPose(), TransformPose()},
    {"translations", TransformPose({1, 2, 3}, glm::quat(1, 0, 0, 0)), TransformPose({-4, 0.5f, 2}, glm::quat(1, 0, 0, 0))},
    {"quarterTurnAndShift", TransformPose({0, 0, 5}, Euler(0, 90, 0)), TransformPose({1, 0, 0}, Euler(0, 0, 0))},
    {"generic", TransformPose({0.3f, -1.2f, 7}, Euler(10, -75, 33)), TransformPose({-2, 4, 0.1f}, Euler(-120, 5, 170))},
    {"halfTurns", TransformPose({1, 1, 1}, Euler(180, 0, 0)), TransformPose({-1, -1, -1}, Euler(0, 180, 0))},
};

class PoseComposition : public ::testing::TestWithParam<PosePair> {};

TEST_P(PoseComposition, RelativePoseComposesBackAndIsIdentityToItself) {
    const auto& c = GetParam();
    // Even for a turned and shifted pose, the pose relative to itself must carry no shift and no
    // turn.
    const TransformPose self = TransformPose::FromToPose(c.a, c.a);
    ExpectVec(self.position, {0, 0, 0});
    ExpectRotation(self.rotation, glm::quat(1, 0, 0, 0));

    // The relative pose is expressed in a's own axes. For quarterTurnAndShift the offset (1, 0,
    // -5), turned back by 90 degrees about y, becomes (5, 0, 1); composing with a turns it forward
    // again and lands on b.
    const TransformPose rel = TransformPose::FromToPose(c.a, c.b);
    const TransformPose back = c.a * rel;
    ExpectVec(back.position, c.b.position);
    ExpectRotation(back.rotation, c.b.rotation);
    ExpectVec(back.localScale, {1, 1, 1});

    // The relative pose of a from b is the inverse: composing both is identity.
    const TransformPose round = rel * TransformPose::FromToPose(c.b, c.a);
    ExpectVec(round.position, {0, 0, 0});
    ExpectRotation(round.rotation, glm::quat(1, 0, 0, 0));
}

TEST_P(PoseComposition, LerpHitsBothEndsAndClampsBeyondThem) {
    const auto& c = GetParam();
    // Below 0 the result stays at a, and above 1 it stays at b, so callers may overshoot the
    // range.
    for (float t : {0.0f, -0.5f}) {
        const TransformPose p = TransformPose::Lerp(c.a, c.b, t);
        ExpectVec(p.position, c.a.position);
        ExpectRotation(p.rotation, c.a.rotation);
    }
    for (float t : {1.0f, 1.7f}) {
        const TransformPose p = TransformPose::Lerp(c.a, c.b, t);
        ExpectVec(p.position, c.b.position);
        ExpectRotation(p.rotation, c.b.rotation);
    }
    const TransformPose mid = TransformPose::Lerp(c.a, c.b, 0.5f);
    ExpectVec(mid.position, (c.a.position + c.b.position) * 0.5f);
    // Only the length of the middle rotation is checked. The halfTurns pair is 180 degrees apart,
    // so two arcs are equally short and neither middle is the right one.
    EXPECT_NEAR(glm::length(mid.rotation), 1.0f, 1e-5f);
}

INSTANTIATE_TEST_SUITE_P(Pairs, PoseComposition, ::testing::ValuesIn(kPairs),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TransformPoseValue, AxesAndPointTransformsRoundTrip) {
    const TransformPose p({1, 2, 3}, Euler(0, 90, 0));
    // Forward is +z and right is +x. A quarter turn about y carries +z to +x and +x to -z.
    ExpectVec(p.forward(), {1, 0, 0});
    ExpectVec(p.right(), {0, 0, -1});
    ExpectVec(p.up(), {0, 1, 0});
    const glm::vec3 scale{2, 0.5f, 4}, point{0.7f, -3, 1.1f};
    const glm::vec3 world = TransformPose::TransformPoint(point, p.position, p.rotation, scale);
    // The order is scale, rotate, shift: the point becomes (1.4, -1.5, 4.4), then (4.4, -1.5,
    // -1.4), then (5.4, 0.5, 1.6). The inverse undoes these in reverse, which needs a scale
    // without zeros.
    ExpectVec(world, p.position + p.rotation * (point * scale));
    ExpectVec(TransformPose::InverseTransformPoint(world, p.position, p.rotation, scale), point);
}

TEST(TransformPoseValue, BlendTakesTheShorterArc) {
    const glm::quat a = Euler(0, 10, 0), b = -Euler(0, 30, 0);   // the same turn as +30, other hemisphere
    // The two quaternions have a negative dot product, so 20 degrees comes out only if the blend
    // allows for the sign.
    ExpectRotation(TransformPose::Blend(a, b, 0.5f), Euler(0, 20, 0), 1e-3f);
}

} // namespace

struct PoseNodes : PoseTest {};

TEST_F(PoseNodes, NodeConstructorsTransformAndLerpTransform) {
    engine::Node* parent = Root("Parent", {0, 1, 0});
    // The turned parent makes the child's local and world poses differ, so a mix-up of the two
    // modes would show.
    parent->localRotation = Euler(0, 90, 0);
    engine::Node* child = parent->CreateChild("Child");
    child->localPosition = {0, 0, 2};
    child->localScale = {3, 3, 3};
    // The flag picks the local pose when true and the world pose when false. A null node gives the
    // default pose: zero position and unit scale.
    const TransformPose local(child, true), world(child, false), none(nullptr, false);
    ExpectVec(local.position, {0, 0, 2});
    // The parent's quarter turn takes (0, 0, 2) to (2, 0, 0), and its position adds 1 to y.
    ExpectVec(world.position, {2, 1, 0});
    ExpectVec(world.localScale, {3, 3, 3});
    ExpectRotation(world.rotation, Euler(0, 90, 0));
    ExpectVec(none.position, {0, 0, 0});
    ExpectVec(none.localScale, {1, 1, 1});

    // Transform: the pose taken relative to a source node.
    engine::Node* target = Root("Target");
    // The pose is read in the parent's frame and written to the target's world pose: (0, 0, 1)
    // turns into (1, 0, 0) and moves up by 1.
    TransformPose({0, 0, 1}, Euler(0, 0, 0)).Transform(*parent, *target);
    ExpectVec(target->GetPosition(), {1, 1, 0});
    ExpectRotation(target->GetRotation(), Euler(0, 90, 0));
    // node * pose equals the same composition with the node's world pose.
    const TransformPose composed = *parent * TransformPose({0, 0, 1}, glm::quat(1, 0, 0, 0));
    ExpectVec(composed.position, {1, 1, 0});

    // Starts from where the target is now, so it builds on the Transform call above: halfway from
    // (1, 1, 0) at 90 degrees to (3, 1, 0) at 0 is (2, 1, 0) at 45.
    TransformPose::LerpTransform(*target, {3, 1, 0}, Euler(0, 0, 0), 0.5f);
    ExpectVec(target->GetPosition(), {2, 1, 0});
    ExpectRotation(target->GetRotation(), Euler(0, 45, 0), 1e-3f);
}

struct AngularCase {
    const char* name;
    glm::quat from, to;
    float duration;
    glm::vec3 expected;   // rad/s
};
void PrintTo(const AngularCase& c, std::ostream* os) { *os << c.name; }

struct DrivenBody : PoseTest {
    engine::Rigidbody* body = nullptr;
    void SetUp() override {
        PoseTest::SetUp();
        engine::Node* n = Root("Body", {0, 5, 0});
        n->AddComponent<engine::SphereCollider>()->radius = 0.1f;
        body = n->AddComponent<engine::Rigidbody>();
        // Without gravity the velocities read back come from the drive helpers alone.
        body->useGravity = false;
        Frames(1);
    }
};
// DrivenBody is already a test fixture, so only the parameter interface is added here. That leaves
// DrivenBody free for the plain test further down.
class RigidbodyDrive : public DrivenBody, public ::testing::WithParamInterface<AngularCase> {};

TEST_P(RigidbodyDrive, AngularVelocityTurnsTheShortWay) {
    const auto& c = GetParam();
    // A leftover spin, so the case with no turn passes only if the helper really writes zero.
    body->SetAngularVelocity({9, 9, 9});
    TransformPose::SetRigidbodyAngularVelocity(*body, c.from, c.to, c.duration, true);
    ExpectVec(body->GetAngularVelocity(), c.expected, 1e-3f);
}

const float kPi = 3.14159265f;
// Expected values are angle / duration about the turning axis: 90 degrees in 0.5 s is pi, 270
// becomes -90 and gives -pi / 2, and from 30 to 90 in 2 s is (pi / 3) / 2 = pi / 6.
INSTANTIATE_TEST_SUITE_P(
    Cases, RigidbodyDrive,
    ::testing::Values(AngularCase{"none", Euler(0, 40, 0), Euler(0, 40, 0), 1.0f, {0, 0, 0}},
                      AngularCase{"quarterAboutY", Euler(0, 0, 0), Euler(0, 90, 0), 0.5f, {0, kPi, 0}},
                      AngularCase{"turn270GoesBack90", Euler(0, 0, 0), Euler(0, 270, 0), 1.0f, {0, -kPi / 2, 0}},
                      AngularCase{"fromATurnedStart", Euler(0, 0, 30), Euler(0, 0, 90), 2.0f, {0, 0, kPi / 6}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DrivenBody, VelocityCoversTheMoveInTheDurationAndStopsOnNoMove) {
    TransformPose::SetRigidbodyVelocity(*body, {0, 0, 0}, {2, 0, 0}, 0.5f);
    // A move of 2 in 0.5 s needs a velocity of 4.
    ExpectVec(body->GetVelocity(), {4, 0, 0}, 1e-4f);
    TransformPose::SetRigidbodyVelocity(*body, {1, 2, 3}, {1, 2, 3}, 0.5f);
    // The body still moves at 4 from the first call, so the helper has to write a zero velocity
    // for equal positions. The tolerance of 0 asks for exactly that.
    ExpectVec(body->GetVelocity(), {0, 0, 0}, 0.0f);
}
