// Ray casts: layer masks, triggers, the hit record and scenes between steps.
#include <cmath>
#include <map>
#include <string>

#include "engine/core/Layers.h"
#include "engine/core/Node.h"
#include "tests/engine/physics/PhysicsFixture.h"

using namespace engine;
using physics_test::PhysicsTest;

namespace {
// Along +z from z = -10: a box on Default at z = -5, a trigger on "Limits"
// at z = -2, the seat on "Limits" at z = 0 and a body on "Props" at z = 4.
struct RayScene {
    // The boxes have edges of 1, so the face that meets the ray lies 0.5 before each centre. From
    // z = -10 the distances are 4.5 for nearBox, 7.5 for fog, 9.5 for seat and 13.5 for prop. The
    // tables below rely on these numbers. The scene owns the nodes; these are plain pointers into
    // it.
    Node* nearBox;
    Node* fog;
    Node* seat;
    Node* prop;
    // Needs the active scene that the fixture's SetUp installs. Trigger and seat share one layer,
    // so a mask alone cannot tell them apart and the outcome depends on the hitTriggers argument.
    static RayScene Make() {
        RayScene s;
        const int limits = Layers::NameToLayer("Limits");
        s.nearBox = PhysicsTest::Root("Near", {0, 0, -5});
        PhysicsTest::Box(s.nearBox, glm::vec3(1.0f));
        s.fog = PhysicsTest::Root("Fog", {0, 0, -2});
        s.fog->layer = limits;
        PhysicsTest::Box(s.fog, glm::vec3(1.0f), true);
        s.seat = PhysicsTest::Root("Seat", {0, 0, 0});
        s.seat->layer = limits;
        PhysicsTest::Box(s.seat, glm::vec3(1.0f));
        s.prop = PhysicsTest::Root("Prop", {0, 0, 4});
        s.prop->layer = Layers::NameToLayer("Props");
        PhysicsTest::Box(s.prop, glm::vec3(1.0f));
        // Kinematic, so the step taken before the casts does not let gravity pull the box out of
        // the ray.
        PhysicsTest::Body(s.prop, 1.0f, true);
        return s;
    }
};

// One cast through RayScene and the nearest hit it should give. The distance is not read when
// expected is nullptr.
struct RayCase {
    const char* name;
    const char* layer;   // nullptr: every layer
    bool hitTriggers;
    float maxDistance;
    const char* expected;   // node name, nullptr for no hit
    float distance;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// RayCase. Failures then show the case name instead of raw bytes.
void PrintTo(const RayCase& c, std::ostream* os) { *os << c.name; }

} // namespace

// Each parameter runs as its own test with its own SetUp, so no case sees the nodes of another.
class RaycastByLayer : public PhysicsTest, public ::testing::WithParamInterface<RayCase> {};

// The ray starts 0.1 and 0.2 off the axis, still inside the half width of 0.5, so the hit point
// can be told from a box centre. Its direction has length 2: the expected distances are in world
// units and would come out halved if the direction were used without normalizing.
TEST_P(RaycastByLayer, HitsTheNearestColliderOnTheMaskedLayers) {
    const RayCase& c = GetParam();
    RayScene::Make();
    Steps(1);
    const std::uint32_t mask = c.layer ? Layers::GetMask({c.layer}) : Layers::kAll;
    RaycastHit hit;
    // No real hit has a negative distance, so this value shows whether a miss wrote to the record.
    hit.distance = -1.0f;
    const bool got = Physics::Raycast({0.1f, 0.2f, -10.0f}, {0, 0, 2}, c.maxDistance, mask, &hit, c.hitTriggers);
    if (!c.expected) {
        EXPECT_FALSE(got);
        EXPECT_EQ(hit.distance, -1.0f);   // left untouched
        return;
    }
    // These two stop the test on failure, because the lines after them read through hit.collider.
    ASSERT_TRUE(got);
    ASSERT_NE(hit.collider, nullptr);
    EXPECT_EQ(hit.collider->node->name, c.expected);
    EXPECT_NEAR(hit.distance, c.distance, 1e-3f);
    EXPECT_NEAR(hit.point.z, -10.0f + c.distance, 1e-3f);
    EXPECT_NEAR(hit.point.x, 0.1f, 1e-4f);
    EXPECT_NEAR(hit.normal.z, -1.0f, 1e-4f);
}

// The first case has to skip both the box at 4.5, which is on another layer, and the trigger at
// 7.5, which is on the right one, to reach the seat at 9.5. TooShort ends at 9.0, half a unit
// before that face. No node is put on the layer "Nothing". The lambda turns the case names into
// test names, so they must be unique and hold no spaces.
INSTANTIATE_TEST_SUITE_P(
    Masks, RaycastByLayer,
    ::testing::Values(RayCase{"LimitsIgnoresNearerBoxAndTrigger", "Limits", false, 100.0f, "Seat", 9.5f},
                      RayCase{"EveryLayer", nullptr, false, 100.0f, "Near", 4.5f},
                      RayCase{"TriggersWhenAsked", "Limits", true, 100.0f, "Fog", 7.5f},
                      RayCase{"TooShort", "Limits", false, 9.0f, nullptr, 0.0f},
                      RayCase{"InfiniteLength", "Props", false, Physics::kInfinity, "Prop", 13.5f},
                      RayCase{"EmptyLayer", "Nothing", false, 100.0f, nullptr, 0.0f}),
    [](const auto& info) { return std::string(info.param.name); });

// The mask is matched against the layer of the collider's own node, not that of the body's node.
// With edges of 0.5, Front spans z from -1.25 to -0.75 and Back from 0.75 to 1.25. A cast for
// layer b therefore goes through Front and lands at 0.75, yet reports the body on the parent.
TEST_F(PhysicsTest, RaycastReportsTheBodyAndTheChildColliderItHit) {
    const int a = Layers::NameToLayer("A"), b = Layers::NameToLayer("B");
    Node* body = Root("Body", {0, 3, 0});
    Rigidbody* rb = Body(body, 2.0f);
    // Keeps the body at y = 3, the height the rays are cast at, through the step below.
    rb->useGravity = false;
    Node* front = body->CreateChild("Front");
    front->localPosition = {0, 0, -1};
    front->layer = a;
    Box(front, glm::vec3(0.5f));
    Node* back = body->CreateChild("Back");
    back->localPosition = {0, 0, 1};
    back->layer = b;
    BoxCollider* backBox = Box(back, glm::vec3(0.5f));
    Steps(1);

    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 3, -10}, {0, 0, 1}, 100.0f, 1u << b, &hit));
    EXPECT_EQ(hit.collider, backBox);
    EXPECT_EQ(hit.rigidbody, rb);
    EXPECT_NEAR(hit.point.z, 0.75f, 1e-3f);
    ASSERT_TRUE(Physics::Raycast({0, 3, -10}, {0, 0, 1}, 100.0f, 1u << a, &hit));
    EXPECT_EQ(hit.collider->node, front);

    // Static colliders carry no body.
    Node* wall = Root("Wall", {5, 0, 0});
    Box(wall, glm::vec3(1.0f));
    // This ray runs at y = 0, well below the body at y = 3, so the wall is all it can meet. The
    // normal points back against the ray.
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {1, 0, 0}, 100.0f, Layers::kAll, &hit));
    EXPECT_EQ(hit.rigidbody, nullptr);
    EXPECT_NEAR(hit.normal.x, -1.0f, 1e-4f);
}

// No step runs in this test, so each cast has to bring the collider's pose and active state up to
// date by itself.
TEST_F(PhysicsTest, RaycastSeesTheSceneAsItIsBetweenSteps) {
    Node* wall = Root("Wall", {0, 0, 5});
    Box(wall, glm::vec3(1.0f));
    RaycastHit hit;
    // Before any step, and after code moved the collider.
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, 100.0f, Layers::kAll, &hit));
    EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);
    // The near face moves from 4.5 to 7.5; a cast against the old pose would still answer 4.5.
    wall->localPosition.z = 8.0f;
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, 100.0f, Layers::kAll, &hit));
    EXPECT_NEAR(hit.distance, 7.5f, 1e-3f);
    wall->SetActive(false);
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, 100.0f, Layers::kAll, &hit));
}

// The wall's near face is at z = -5, 15 units from the origin of the rays and within their reach
// of 100. A miss can therefore come only from the zero direction, the zero length or the NaN. The
// last cast shows that the wall is there and that the hit record may be left out.
TEST_F(PhysicsTest, RaycastWithoutADirectionOrLengthFindsNothing) {
    Node* wall = Root("Wall", {0, 0, 0});
    Box(wall, glm::vec3(10.0f));
    RaycastHit hit;
    hit.distance = 42.0f;
    EXPECT_FALSE(Physics::Raycast({0, 0, -20}, {0, 0, 0}, 100.0f, Layers::kAll, &hit));
    EXPECT_FALSE(Physics::Raycast({0, 0, -20}, {0, 0, 1}, 0.0f, Layers::kAll, &hit));
    EXPECT_FALSE(Physics::Raycast({0, 0, -20}, {0, 0, NAN}, 100.0f, Layers::kAll, &hit));
    EXPECT_EQ(hit.distance, 42.0f);
    EXPECT_TRUE(Physics::Raycast({0, 0, -20}, {0, 0, 1}));   // the defaults see everything
}

namespace {
// The expected hits are keyed by node name, so the order in which RaycastAll returns them is not
// checked.
struct AllCase {
    const char* name;
    const char* layer;   // nullptr: every layer
    bool hitTriggers;
    float maxDistance;
    std::map<std::string, float> expected;   // node name -> distance
};
void PrintTo(const AllCase& c, std::ostream* os) { *os << c.name; }
} // namespace

class RaycastAllByLayer : public PhysicsTest, public ::testing::WithParamInterface<AllCase> {};

TEST_P(RaycastAllByLayer, ReportsEveryColliderAlongTheRayOnceWithItsOwnHit) {
    const AllCase& c = GetParam();
    RayScene::Make();
    Steps(1);
    const std::uint32_t mask = c.layer ? Layers::GetMask({c.layer}) : Layers::kAll;
    const auto hits = Physics::RaycastAll({0.1f, 0.2f, -10.0f}, {0, 0, 2}, c.maxDistance, mask, c.hitTriggers);
    std::map<std::string, float> got;
    for (const RaycastHit& h : hits) {
        ASSERT_NE(h.collider, nullptr);
        // emplace refuses a key it already holds, so a collider reported twice fails here.
        EXPECT_TRUE(got.emplace(h.collider->node->name, h.distance).second) << h.collider->node->name << " twice";
        EXPECT_NEAR(h.point.z, -10.0f + h.distance, 1e-3f);
        EXPECT_NEAR(h.normal.z, -1.0f, 1e-4f);
    }
    // Equal sizes, together with the lookup of each expected name below, mean that no extra
    // collider was reported either.
    ASSERT_EQ(got.size(), c.expected.size());
    for (const auto& [name, distance] : c.expected) {
        ASSERT_TRUE(got.count(name)) << name;
        EXPECT_NEAR(got[name], distance, 1e-3f) << name;
    }
}

// The limit of 10 keeps the seat at 9.5 and cuts off the prop at 13.5, and the limit of 4 ends
// before the first face at 4.5. The trigger appears only in the cases that ask for it.
INSTANTIATE_TEST_SUITE_P(
    Masks, RaycastAllByLayer,
    ::testing::Values(AllCase{"EverySolidCollider", nullptr, false, 100.0f, {{"Near", 4.5f}, {"Seat", 9.5f}, {"Prop", 13.5f}}},
                      AllCase{"TriggersWhenAsked", nullptr, true, 100.0f,
                              {{"Near", 4.5f}, {"Fog", 7.5f}, {"Seat", 9.5f}, {"Prop", 13.5f}}},
                      AllCase{"OnlyTheMaskedLayer", "Limits", true, 100.0f, {{"Fog", 7.5f}, {"Seat", 9.5f}}},
                      AllCase{"StopsAtMaxDistance", nullptr, false, 10.0f, {{"Near", 4.5f}, {"Seat", 9.5f}}},
                      AllCase{"NothingInReach", nullptr, false, 4.0f, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// The first cast proves that the wall, with its face at 2.5, can be hit. The others change one
// argument each: no direction, no length, and a direction that points away.
TEST_F(PhysicsTest, RaycastAllWithoutADirectionOrLengthFindsNothing) {
    Node* wall = Root("Wall", {0, 0, 3});
    Box(wall, glm::vec3(1.0f));
    EXPECT_EQ(Physics::RaycastAll({0, 0, 0}, {0, 0, 1}, 100.0f).size(), 1u);
    EXPECT_TRUE(Physics::RaycastAll({0, 0, 0}, {0, 0, 0}, 100.0f).empty());
    EXPECT_TRUE(Physics::RaycastAll({0, 0, 0}, {0, 0, 1}, 0.0f).empty());
    EXPECT_TRUE(Physics::RaycastAll({0, 0, 0}, {0, 0, -1}, 100.0f).empty());
}
