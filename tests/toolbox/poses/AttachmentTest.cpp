// Attachments and billboards in a running scene.
#include "engine/render/Camera.h"
#include "tests/toolbox/poses/PoseFixture.h"
#include "toolbox/presentation/AttachToCamera.h"
#include "toolbox/presentation/AttachToObject.h"
#include "toolbox/presentation/Billboard.h"

using ostrane::TransformPose;
using ostrane::toolbox::AttachToCamera;
using ostrane::toolbox::AttachToObject;
using ostrane::toolbox::Billboard;
using Type = AttachToObject::AttachType;

// Puts attachment and billboard components on nodes of the fixture's scene, runs frames and
// compares the resulting poses. The components act while frames run, so a test changes a node or a
// setting, calls Frames and only then checks. The attachment tests share a target and a follower
// built in SetUp; the camera and billboard tests add the camera nodes they need. AttachToCamera
// differs from AttachToObject in how it finds its target, which is why its test also asks for the
// target directly.
struct AttachTest : PoseTest {
    engine::Node* target = nullptr;
    engine::Node* follower = nullptr;
    void SetUp() override {
        PoseTest::SetUp();
        target = Root("Target", {1, 2, 3});
        // The target is both moved and turned, so a follower that copies only one of the two can
        // be told from one that copies both.
        target->localRotation = Euler(0, 90, 0);
        follower = Root("Follower", {0, 0, 0});
    }
    // Adds a new component on every call, so a test that calls it repeatedly must remove the
    // earlier one first.
    AttachToObject* Attach(Type type) {
        auto* a = follower->AddComponent<AttachToObject>();
        a->attachType = type;
        a->SetTarget(target);
        return a;
    }
};

TEST_F(AttachTest, EachTypeFollowsWhatItNames) {
    struct Case {
        Type type;
        bool position, rotation;
    };
    for (const Case c : {Case{Type::Position, true, false}, Case{Type::Rotation, false, true},
                         Case{Type::PositionAndRotation, true, true}}) {
        // The follower goes back to the origin, unturned, because the previous case left it at the
        // target's pose. Otherwise a part that should stay untouched could not be checked.
        follower->localPosition = {0, 0, 0};
        follower->localRotation = glm::quat(1, 0, 0, 0);
        auto* a = Attach(c.type);
        Frames(1);
        ExpectVec(follower->GetPosition(), c.position ? glm::vec3(1, 2, 3) : glm::vec3(0, 0, 0));
        ExpectRotation(follower->GetRotation(), c.rotation ? Euler(0, 90, 0) : glm::quat(1, 0, 0, 0));
        // The old component has to be gone before the next case attaches its own, or two of them
        // would drive the same follower.
        engine::Destroy(a);
        Frames(1);
    }
}

TEST_F(AttachTest, FromToHoldsTheRecordedRelativePose) {
    follower->localPosition = {1, 2, 5};   // 2 in front of the target's +z, seen from the target: its +x... recorded
    auto* a = Attach(Type::FromTo);
    // Stores the follower's pose as seen from the target. The world offset is (1, 2, 5) - (1, 2,
    // 3) = (0, 0, 2), which the inverse of the target's rotation brings into the target's own
    // axes.
    a->RecordTransformation();
    ExpectVec(a->transformation.position, glm::inverse(Euler(0, 90, 0)) * glm::vec3(0, 0, 2));
    target->localPosition = {10, 0, 0};
    target->localRotation = Euler(0, 180, 0);
    Frames(1);
    // Applying the recorded pose on top of the target's new pose gives the place the follower must
    // reach, so it swings around when the target turns as well as moving with it.
    const TransformPose expected = *target * a->transformation;
    ExpectVec(follower->GetPosition(), expected.position);
    ExpectRotation(follower->GetRotation(), expected.rotation);
    // The relative pose is unchanged by the follow.
    const TransformPose now = TransformPose::FromToPose(*target, *follower);
    ExpectVec(now.position, a->transformation.position);
}

TEST_F(AttachTest, SmoothFollowMovesByTheFrameShareAndNoTargetDoesNothing) {
    auto* a = Attach(Type::Position);
    a->smooth = true;
    a->smoothFactor = 10.0f;
    // The share of the way covered is smoothFactor times the frame time, 10 * 0.05 = 0.5, so the
    // follower goes from the origin to half of (1, 2, 3).
    Frames(1, 0.05f);   // k = 0.5
    ExpectVec(follower->GetPosition(), {0.5f, 1.0f, 1.5f});
    a->SetTarget(nullptr);
    Frames(3);
    ExpectVec(follower->GetPosition(), {0.5f, 1.0f, 1.5f});
    // Never stops the follow even with a target set again; without it three more frames would
    // bring the follower closer to the target.
    a->mode = AttachToObject::Mode::Never;
    a->SetTarget(target);
    Frames(3);
    ExpectVec(follower->GetPosition(), {0.5f, 1.0f, 1.5f});
}

// The follower's own offset (7, 7, 7) is lost: it is moved onto the target before it becomes its
// child. From then on the node tree carries it along, which is why it still follows after the
// component has disabled itself.
TEST_F(AttachTest, ParentSnapsThenParentsAndTurnsItselfOff) {
    follower->localPosition = {7, 7, 7};
    auto* a = Attach(Type::Parent);
    Frames(1);
    EXPECT_EQ(follower->Parent(), target);
    EXPECT_FALSE(a->enabled);
    ExpectVec(follower->GetPosition(), {1, 2, 3});
    target->localPosition = {0, 0, 0};
    Frames(1);
    ExpectVec(follower->GetPosition(), {0, 0, 0});
}

TEST_F(AttachTest, CameraTargetIsTheSetOneElseTheMainElseAnyCamera) {
    engine::Node* other = Root("OtherCamera", {0, 0, -4});
    other->AddComponent<engine::Camera>();
    auto* a = follower->AddComponent<AttachToCamera>();
    a->attachType = Type::Position;
    Frames(1);
    EXPECT_EQ(a->cameraTransform, other);   // the only camera, remembered
    ExpectVec(follower->GetPosition(), {0, 0, -4});

    engine::Node* main = Root("Main", {0, 3, 0});
    main->tag = "MainCamera";
    main->AddComponent<engine::Camera>();
    EXPECT_EQ(a->target(), other);          // the stored camera wins while it is active
    // An inactive stored camera is passed over, and the camera tagged MainCamera is taken next.
    other->SetActive(false);
    EXPECT_EQ(a->target(), main);
    // This node has no Camera component. Setting cameraTransform is enough to make it the target.
    engine::Node* chosen = Root("Chosen", {5, 0, 0});
    a->cameraTransform = chosen;
    Frames(1);
    ExpectVec(follower->GetPosition(), {5, 0, 0});
}

TEST_F(AttachTest, BillboardFacesTheCameraAndKeepsItsApparentSize) {
    engine::Node* cam = Root("Camera", {0, 0, -10});
    cam->tag = "MainCamera";
    cam->AddComponent<engine::Camera>();
    engine::Node* sign = Root("Sign", {0, 0, 0});
    auto* b = sign->AddComponent<Billboard>();
    b->fixScale = true;
    Frames(1);
    ExpectVec(sign->Forward(), {0, 0, -1});
    // The scale depends on the distance to the camera and on factor. At distance 10 it is 0.1;
    // below, twice the distance with factor 2 makes it 0.4.
    ExpectVec(sign->localScale, {0.1f, 0.1f, 0.1f});
    // The direction runs from the sign to the camera and keeps its length, so it is not a unit
    // vector.
    ExpectVec(b->direction(), {0, 0, -10});

    // With invert set, the sign looks away from the camera: the camera is on +x and forward
    // becomes -x.
    b->invert = true;
    b->factor = 2.0f;
    cam->localPosition = {20, 0, 0};
    Frames(1);
    ExpectVec(sign->Forward(), {-1, 0, 0});
    ExpectVec(sign->localScale, {0.4f, 0.4f, 0.4f});

    // A custom target is looked at only while useCustomTarget is false.
    engine::Node* custom = Root("Custom", {0, 5, 0});
    // Cleared so that forward points at the target again, which makes the next two results easy to
    // tell apart: +y is the custom node and +x the camera.
    b->invert = false;
    b->target(custom);
    Frames(1);
    ExpectVec(sign->Forward(), {0, 1, 0});
    b->useCustomTarget = true;
    Frames(1);
    ExpectVec(sign->Forward(), {1, 0, 0});
}
