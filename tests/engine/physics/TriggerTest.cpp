// Trigger notices: who gets them, when, and between which kinds of bodies.
#include "engine/core/Layers.h"
#include "engine/core/Node.h"
#include "engine/physics/CapsuleCollider.h"
#include "tests/engine/physics/PhysicsFixture.h"

using namespace engine;
using physics_test::PhysicsTest;
using physics_test::TriggerLog;

// Box takes full edge lengths, so the seat reaches 0.5 from its centre in x and y and 0.15 in z.
// The head, a sphere of radius 0.1, is placed by hand inside or far outside that space, which
// makes the counts below exact.
TEST_F(PhysicsTest, KinematicTriggerInAStaticSeatGetsEnterOnceAndStayEveryStep) {
    Node* seat = Root("Seat");
    seat->tag = "FrontSeat";
    BoxCollider* seatBox = Box(seat, {1.0f, 1.0f, 0.3f});
    auto* seatLog = seat->AddComponent<TriggerLog>();

    Node* head = Root("Head", {0, 3, 0});
    auto* headShape = head->AddComponent<SphereCollider>();
    headShape->radius = 0.1f;
    headShape->isTrigger = true;
    Body(head, 1.0f, true);
    auto* headLog = head->AddComponent<TriggerLog>();

    Steps(5);
    EXPECT_EQ(headLog->enter + headLog->stay + seatLog->enter + seatLog->stay, 0);

    head->localPosition = {0.2f, 0.3f, 0.0f};
    const int inside = 7;
    Steps(inside);
    EXPECT_EQ(headLog->enter, 1);
    // The step that sends enter also sends stay, so seven steps inside give seven stays, not six.
    EXPECT_EQ(headLog->stay, inside);
    EXPECT_EQ(headLog->exit, 0);
    EXPECT_EQ(headLog->lastOther, seatBox);
    EXPECT_EQ(headLog->lastOther->node->tag, "FrontSeat");
    EXPECT_EQ(seatLog->enter, 1);
    EXPECT_EQ(seatLog->stay, inside);
    EXPECT_EQ(seatLog->lastOther, headShape);
    EXPECT_EQ((std::vector<std::string>(headLog->order.begin(), headLog->order.begin() + 2)),
              (std::vector<std::string>{"enter", "stay"}));

    head->localPosition = {0, 3, 0};
    Steps(3);
    EXPECT_EQ(headLog->exit, 1);
    EXPECT_EQ(seatLog->exit, 1);
    // Still seven: the step that sends exit does not send a stay as well.
    EXPECT_EQ(headLog->stay, inside);
    EXPECT_EQ(headLog->order.back(), "exit");

    head->localPosition = {-0.2f, -0.3f, 0.0f};
    Steps(2);
    EXPECT_EQ(headLog->enter, 2);   // a new overlap is a new enter

    headShape->enabled = false;     // a disabled collider ends its overlaps
    Steps(2);
    EXPECT_EQ(headLog->exit, 2);
    EXPECT_EQ(seatLog->exit, 2);
}

enum class Kind { Static, Kinematic, Dynamic };

struct PairCase {
    const char* name;
    Kind mover;
    bool moverTrigger;
    Kind other;
    bool otherTrigger;
    bool notified;
};
// GoogleTest finds this overload through the argument's type and prints the case name in failure
// messages instead of the struct's raw bytes.
void PrintTo(const PairCase& c, std::ostream* os) { *os << c.name; }


class TriggerPairs : public PhysicsTest, public ::testing::WithParamInterface<PairCase> {
protected:
    // A Static node is simply one without a Rigidbody. Gravity is off for the others, so a dynamic
    // box stays where it is put and the stay count does not depend on falling.
    static Node* Make(const char* name, Kind kind, bool trigger, const glm::vec3& at) {
        Node* n = Root(name, at);
        Box(n, glm::vec3(0.6f), trigger);
        if (kind != Kind::Static) Body(n, 1.0f, kind == Kind::Kinematic)->useGravity = false;
        return n;
    }
};

TEST_P(TriggerPairs, NotifyOnlyWhenATriggerMeetsSomethingThatMoves) {
    const PairCase& c = GetParam();
    Node* mover = Make("Mover", c.mover, c.moverTrigger, {0, 4, 0});
    Node* other = Make("Other", c.other, c.otherTrigger, {0, 0, 0});
    auto* a = mover->AddComponent<TriggerLog>();
    auto* b = other->AddComponent<TriggerLog>();
    Steps(2);
    // With edges of 0.6 on both boxes, these offsets leave an overlap 0.5 wide and 0.4 high.
    mover->localPosition = {0.1f, 0.2f, 0.0f};   // teleported into the other
    // A Static mover has no Rigidbody, hence the null check. Without velocity or gravity a dynamic
    // trigger remains inside for all four steps.
    if (auto* rb = mover->GetComponent<Rigidbody>()) rb->SetVelocity(glm::vec3(0.0f));
    Steps(4);
    const int enter = c.notified ? 1 : 0;
    EXPECT_EQ(a->enter, enter);
    EXPECT_EQ(b->enter, enter);
    EXPECT_EQ(a->stay, c.notified ? 4 : 0);
    EXPECT_EQ(b->stay, c.notified ? 4 : 0);
}

// A notice needs a trigger on at least one side and a body on at least one side. The last two rows
// each take away one of these conditions. The lambda makes the row's name part of the test's name,
// so names must be unique and consist of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Kinds, TriggerPairs,
    ::testing::Values(PairCase{"KinematicTriggerStaticSolid", Kind::Kinematic, true, Kind::Static, false, true},
                      PairCase{"KinematicSolidStaticTrigger", Kind::Kinematic, false, Kind::Static, true, true},
                      PairCase{"KinematicTriggerKinematicSolid", Kind::Kinematic, true, Kind::Kinematic, false, true},
                      PairCase{"DynamicTriggerStaticSolid", Kind::Dynamic, true, Kind::Static, false, true},
                      PairCase{"DynamicSolidStaticTrigger", Kind::Dynamic, false, Kind::Static, true, true},
                      PairCase{"TwoTriggersOnBodies", Kind::Kinematic, true, Kind::Dynamic, true, true},
                      PairCase{"StaticTriggerStaticSolid", Kind::Static, true, Kind::Static, false, false},
                      PairCase{"NoTriggerAtAll", Kind::Kinematic, false, Kind::Static, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsTest, ColliderOnAChildNodeNotifiesItsNodeAndItsBodysNode) {
    Node* arm = Root("Arm", {0, 5, 0});
    Body(arm, 1.0f, true);
    Node* shape = arm->CreateChild("ArmShape");
    // The shape hangs 0.5 below the arm. When the arm is later set to y = 0.6, the capsule's
    // centre is at 0.1, inside the seat, while the arm's own origin stays above the seat's top at
    // 0.5.
    shape->localPosition = {0.0f, -0.5f, 0.0f};
    auto* capsule = shape->AddComponent<CapsuleCollider>();
    capsule->radius = 0.1f;
    capsule->height = 0.6f;
    capsule->isTrigger = true;
    auto* armLog = arm->AddComponent<TriggerLog>();
    auto* shapeLog = shape->AddComponent<TriggerLog>();
    Node* seat = Root("Seat");
    BoxCollider* seatBox = Box(seat, glm::vec3(1.0f));
    auto* seatLog = seat->AddComponent<TriggerLog>();
    Steps(1);

    arm->localPosition = {0.0f, 0.6f, 0.0f};   // only the child shape reaches the seat
    Steps(3);
    // One overlap is told to two nodes here, the one with the body and the one with the collider,
    // and both are handed the same seat collider.
    EXPECT_EQ(armLog->enter, 1);
    EXPECT_EQ(shapeLog->enter, 1);
    EXPECT_EQ(armLog->stay, 3);
    EXPECT_EQ(armLog->lastOther, seatBox);
    EXPECT_EQ(shapeLog->lastOther, seatBox);
    EXPECT_EQ(seatLog->lastOther, capsule);
    EXPECT_EQ(seatLog->enter, 1);   // the seat has no body: told once, not twice
}

TEST_F(PhysicsTest, TriggersLetBodiesPassThroughWhileSolidsStopThem) {
    // Only the trigger flag differs between the rounds. Both nodes are destroyed at the end of
    // each, so the second crate meets only its own slab.
    for (bool trigger : {false, true}) {
        Node* slab = Root("Slab", {0, 0, 0});
        Box(slab, {4.0f, 0.2f, 4.0f}, trigger);
        auto* slabLog = slab->AddComponent<TriggerLog>();
        Node* n = Root("Crate", {0, 2, 0});
        Box(n, glm::vec3(0.4f));
        Body(n);
        Steps(100);
        if (trigger) {
            EXPECT_LT(n->GetPosition().y, -3.0f);
            EXPECT_EQ(slabLog->enter, 1);
            EXPECT_EQ(slabLog->exit, 1);
            EXPECT_GT(slabLog->stay, 0);
        } else {
            // At rest the crate's centre is half a slab plus half a crate above the slab's centre:
            // 0.1 + 0.2 = 0.3.
            EXPECT_NEAR(n->GetPosition().y, 0.3f, 0.02f);
            EXPECT_EQ(slabLog->enter, 0);
        }
        Destroy(slab);
        Destroy(n);
    }
}

// The replay freezes bodies and turns their colliders into triggers; their
// contacts with the seat in front are then reported as they happen again.
TEST_F(PhysicsTest, FrozenBodyWithTriggerColliderReportsTheSeatItReplaysInto) {
    Node* seat = Root("Seat");
    BoxCollider* seatBox = Box(seat, glm::vec3(1.0f));
    Node* limb = Root("Limb", {0, 3, 0});
    BoxCollider* limbBox = Box(limb, glm::vec3(0.3f));
    Rigidbody* rb = Body(limb);
    auto* log = limb->AddComponent<TriggerLog>();
    Steps(10);

    // From here on gravity no longer moves the limb, only the writes to localPosition do, which
    // makes the end height predictable.
    rb->isKinematic = true;
    limbBox->isTrigger = true;
    // Forty moves of 0.1 carry the limb 4 units down. The boxes overlap while their centres are
    // less than 0.5 + 0.15 = 0.65 apart in height, so the path goes in once and comes out below
    // the seat.
    for (int i = 0; i < 40; ++i) {   // replayed path straight down through the seat
        limb->localPosition.y -= 0.1f;
        Steps(1);
    }
    EXPECT_EQ(log->enter, 1);
    EXPECT_EQ(log->exit, 1);
    EXPECT_EQ(log->lastOther, seatBox);
    // The fall before the freeze, then exactly the replayed path.
    EXPECT_NEAR(limb->GetPosition().y, 3.0f - FallDistance(10) - 4.0f, 1e-3f);

    // Back to a solid body: no more notices, and the seat stops it again.
    limb->localPosition = {0, 2, 0};
    // Dropped from y = 2, the limb comes to rest on the seat at 0.5 + 0.15 = 0.65. Neither
    // collider is a trigger now, so enter keeps its earlier value of 1.
    rb->isKinematic = false;
    limbBox->isTrigger = false;
    Steps(100);
    EXPECT_NEAR(limb->GetPosition().y, 0.65f, 0.02f);
    EXPECT_EQ(log->enter, 1);
}

TEST_F(PhysicsTest, IgnoredLayersNeitherCollideNorNotify) {
    const int passenger = Layers::NameToLayer("Passenger");
    const int cabin = Layers::NameToLayer("Cabin");
    Physics::IgnoreLayerCollision(passenger, cabin);
    // Asked with the layers swapped, because the setting belongs to the pair and not to an order.
    EXPECT_TRUE(Physics::GetIgnoreLayerCollision(cabin, passenger));

    Node* floor = Floor();
    floor->layer = cabin;
    Node* crate = Root("Crate", {0, 1, 0});
    crate->layer = passenger;
    Box(crate, glm::vec3(0.4f));
    Body(crate);
    Node* seat = Root("Seat", {5, 0, 0});
    seat->layer = cabin;
    Box(seat, glm::vec3(1.0f));
    // The hand starts inside the seat, whose box reaches up to 0.5, so it is the layer rule that
    // keeps the log empty.
    Node* hand = Root("Hand", {5, 0.2f, 0});
    hand->layer = passenger;
    Box(hand, glm::vec3(0.2f), true);
    Body(hand, 1.0f, true);
    auto* log = hand->AddComponent<TriggerLog>();

    Steps(40);
    EXPECT_LT(crate->GetPosition().y, 0.0f);   // fell through the cabin floor
    EXPECT_EQ(log->enter, 0);

    // Passing false lifts the rule. The hand has not moved, yet the first step sends enter, and
    // both steps send stay.
    Physics::IgnoreLayerCollision(passenger, cabin, false);
    Steps(2);
    EXPECT_EQ(log->enter, 1);   // the overlap that was there all along
    EXPECT_EQ(log->stay, 2);
}

TEST_F(PhysicsTest, DestroyingAColliderDuringAnOverlapEndsItQuietly) {
    // A handler that destroys its own node when touched.
    class SelfDestruct : public Component {
    public:
        void OnTriggerEnter(Collider*) override { Destroy(node); }
    };
    Node* seat = Root("Seat");
    Box(seat, glm::vec3(1.0f));
    auto* seatLog = seat->AddComponent<TriggerLog>();
    Node* a = Root("A", {0, 0.2f, 0});
    Box(a, glm::vec3(0.2f), true);
    Body(a, 1.0f, true);
    a->AddComponent<SelfDestruct>();
    // The first box covers x from -0.1 to 0.1 and this one from 0.2 to 0.4. Both lie inside the
    // seat without touching each other, so each adds one enter to the seat's log.
    Node* b = Root("B", {0.3f, 0, 0});
    Box(b, glm::vec3(0.2f), true);
    Body(b, 1.0f, true);

    Steps(3);
    EXPECT_EQ(SceneManager::Active().Find("A"), nullptr);
    EXPECT_EQ(seatLog->enter, 2);   // both came in on the same step
    // Only the change from here on matters: once the second node is destroyed, the seat has no
    // partner left and its stay count must stand still.
    const int stays = seatLog->stay;
    Destroy(b);
    Steps(3);
    EXPECT_EQ(seatLog->stay, stays);
    EXPECT_EQ(seatLog->exit, 0);   // a destroyed collider leaves without an exit
}
