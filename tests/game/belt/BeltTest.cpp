// The lap belt on a small seat: a visible chain of three bones and four key
// shapes, placed and turned so every check is made in world space.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Log.h"
#include "engine/core/Loop.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "game/BeltManager.h"

namespace {

// Steps the engine loop over a seat with a visible three-bone chain and four key chains, then
// compares the visible bones' world poses with blends worked out by hand. The fixture leaves the
// manager out, so each test adds it once its own setup is ready. The manager's first frame finds
// the chains and sets the static parameters alpha and alphaUp to 0, so values for a case must be
// written after that frame. The expected poses run from the low shape at alpha 0 through the
// middle one at 0.5 to a mix of the two upper ones at 1, with alphaUp choosing the mix.
constexpr int kBones = 3;

glm::quat R(float degrees, const glm::vec3& axis) { return glm::angleAxis(glm::radians(degrees), axis); }

// The key shapes' bones in world space: bone i of each shape sits at its
// shape's offset plus (i, 0, 0), turned by the shape's rotation.
struct Shape {
    const char* name;
    glm::vec3 offset;
    glm::quat rotation;
};
// Low, middle and first upper shape turn about x by 0, 60 and 120 degrees, so halfway between two
// neighbours is a round angle: 30 from low to middle.
const Shape kLow{"A320_SeatBelt_Low", {0, 0, 0}, R(0, {1, 0, 0})};
const Shape kMid{"A320_SeatBelt_Mid", {0, 1, 0}, R(60, {1, 0, 0})};
const Shape kUp{"A320_SeatBelt_Up", {0, 2, 0}, R(120, {1, 0, 0})};
// Turned about y and moved along z, unlike the other three, so a wrong mix of the upper shapes
// shows in position and rotation alike.
const Shape kUp2{"A320_SeatBelt_Up_2", {0, 2, 4}, R(90, {0, 1, 0})};

glm::vec3 BonePosition(const Shape& s, int i) { return s.offset + glm::vec3(static_cast<float>(i), 0, 0); }

// The normalised blend along the shorter arc, written out for the checks.
glm::quat Nlerp(glm::quat p, glm::quat q, float t) {
    // q and -q are the same turn. Flipping q on a negative dot product keeps the blend on the near
    // side, and away from a sum near zero that could not be normalised.
    if (glm::dot(p, q) < 0) q = -q;
    return glm::normalize(glm::quat(p.w + (q.w - p.w) * t, p.x + (q.x - p.x) * t, p.y + (q.y - p.y) * t,
                                    p.z + (q.z - p.z) * t));
}

void ExpectRotation(const glm::quat& actual, const glm::quat& expected) {
    // The dot product is the cosine of half the angle between the two, so its absolute value
    // accepts either sign, and 1e-5 allows about half a degree.
    EXPECT_NEAR(std::abs(glm::dot(actual, expected)), 1.0f, 1e-5f)
        << "got (" << actual.w << ", " << actual.x << ", " << actual.y << ", " << actual.z << ")";
}

void ExpectPosition(const glm::vec3& actual, const glm::vec3& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4f);
    EXPECT_NEAR(actual.y, expected.y, 1e-4f);
    EXPECT_NEAR(actual.z, expected.z, 1e-4f);
}

class BeltTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::SceneManager::SetActive(std::make_unique<engine::Scene>("Test"));
        seat = engine::SceneManager::Active().CreateRoot("Seat");
        // With the seat moved and turned a quarter, local and world poses differ, so copying the
        // one as if it were the other would miss the expected values.
        seat->localPosition = {10, 0, -3};
        seat->localRotation = R(90, {0, 1, 0});
        // Created out of low-to-high order, so a chain's place among the children says nothing
        // about its role.
        for (const Shape* s : {&kUp, &kUp2, &kMid, &kLow}) AddShape(*s, kBones);
        visible = seat->CreateChild("A320_SeatBelt");
        visible->localPosition = {0, -1, 0};
        for (int i = 0; i < kBones; ++i) visible->CreateChild("Bone" + std::to_string(i));
    }
    void TearDown() override { engine::Loop::Shutdown(); }

    void AddShape(const Shape& s, int bones) {
        engine::Node* root = seat->CreateChild(s.name);
        // The root is placed before its bones, which then get their poses through the world
        // setters, so this offset and tilt drop out of them. Moving the root afterwards would
        // carry the bones away from their shape.
        root->localPosition = {0.5f, 0.25f, 0};
        root->localRotation = R(30, {0, 0, 1});
        for (int i = 0; i < bones; ++i) {
            engine::Node* b = root->CreateChild("Bone" + std::to_string(i));
            b->SetPosition(BonePosition(s, i));
            b->SetRotation(s.rotation);
        }
    }
    BeltManager* AddManager() { return seat->AddComponent<BeltManager>(); }
    static void Frame() { engine::Loop::Step(1.0f / 60.0f); }
    engine::Node* Bone(int i) const { return visible->Child(static_cast<std::size_t>(i)); }

    engine::Node* seat = nullptr;
    engine::Node* visible = nullptr;
};

} // namespace

// Both limits are excluded: 0.2 and 0.8 lie 0.3 from the middle and do not count as worn, while
// 0.21 and 0.79 lie 0.29 away and do.
TEST_F(BeltTest, CorrectlyWornStrictlyWithinPointThreeOfTheMiddle) {
    struct Case {
        float alpha;
        bool worn;
    } cases[] = {
        {0.0f, false}, {0.2f, false}, {0.21f, true}, {0.5f, true},
        {0.79f, true}, {0.8f, false}, {1.0f, false},
    };
    for (const Case& c : cases) EXPECT_EQ(BeltManager::IsCorrectlyWorn(c.alpha), c.worn) << c.alpha;
}

TEST_F(BeltTest, StartFindsTheChainsAndBeginsLow) {
    // The parameters are static and outlive a seat, so they start non-zero here to show that the
    // first frame resets them.
    BeltManager::alpha = 0.9f;
    BeltManager::alphaUp = 0.6f;
    auto* manager = AddManager();
    Frame();
    EXPECT_EQ(BeltManager::alpha, 0.0f);
    EXPECT_EQ(BeltManager::alphaUp, 0.0f);
    EXPECT_EQ(manager->belt, visible);
    EXPECT_EQ(manager->beltUp->name, "A320_SeatBelt_Up");
    EXPECT_EQ(manager->beltUp2->name, "A320_SeatBelt_Up_2");
    EXPECT_EQ(manager->beltMid->name, "A320_SeatBelt_Mid");
    EXPECT_EQ(manager->beltLow->name, "A320_SeatBelt_Low");
    ASSERT_EQ(manager->beltLow_Child.size(), static_cast<std::size_t>(kBones));
    EXPECT_EQ(manager->beltLow_Child[2]->name, "Bone2");
    // Only one frame has run, so finding the chains and placing the bones must both happen in it.
    for (int i = 0; i < kBones; ++i) ExpectPosition(Bone(i)->GetPosition(), BonePosition(kLow, i));
}

TEST_F(BeltTest, EachBoneIsPlacedBetweenTheKeyShapes) {
    struct Case {
        const char* name;
        float alpha, alphaUp;
        float alphaAfter;   // what the frame leaves in alpha
        // Bone i's expected world pose.
        glm::vec3 (*position)(int i);
        // One rotation is enough for all bones, since a key shape turns each of its bones alike.
        glm::quat rotation;
    } cases[] = {
        {"below 0 reads 0: low shape", -0.4f, 0.0f, 0.0f, [](int i) { return BonePosition(kLow, i); },
         kLow.rotation},
        {"a quarter: halfway low to middle, alphaUp ignored", 0.25f, 0.7f, 0.25f,
         [](int i) { return glm::mix(BonePosition(kLow, i), BonePosition(kMid, i), 0.5f); }, R(30, {1, 0, 0})},
        {"a half: exactly the middle shape", 0.5f, 0.7f, 0.5f, [](int i) { return BonePosition(kMid, i); },
         kMid.rotation},
        {"three quarters, alphaUp 0.4: halfway to 0.4 of the way between the upper shapes", 0.75f, 0.4f, 0.75f,
         [](int i) {
             // For bone 0, 0.4 of the way from (0, 2, 0) to (0, 2, 4) is (0, 2, 1.6); halfway
             // there from the middle shape's (0, 1, 0) is (0, 1.5, 0.8).
             return glm::mix(BonePosition(kMid, i), glm::mix(BonePosition(kUp, i), BonePosition(kUp2, i), 0.4f),
                             0.5f);
         },
         Nlerp(kMid.rotation, Nlerp(kUp.rotation, kUp2.rotation, 0.4f), 0.5f)},
        {"1.3 from a drag reads 1: first upper shape", 1.3f, 0.0f, 1.0f, [](int i) { return BonePosition(kUp, i); },
         kUp.rotation},
        {"1 with alphaUp 1: second upper shape", 1.0f, 1.0f, 1.0f, [](int i) { return BonePosition(kUp2, i); },
         kUp2.rotation},
    };
    AddManager();
    Frame();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BeltManager::alpha = c.alpha;
        BeltManager::alphaUp = c.alphaUp;
        Frame();
        // The clamped value is written back to the static, not just used for the pose: -0.4 leaves
        // 0 and 1.3 leaves 1.
        EXPECT_FLOAT_EQ(BeltManager::alpha, c.alphaAfter);
        for (int i = 0; i < kBones; ++i) {
            SCOPED_TRACE("bone " + std::to_string(i));
            ExpectPosition(Bone(i)->GetPosition(), c.position(i));
            ExpectRotation(Bone(i)->GetRotation(), c.rotation);
        }
    }
}

TEST_F(BeltTest, BlendTakesTheShorterArcWhateverTheSignOfTheStoredRotation) {
    AddManager();
    Frame();
    // The same middle rotation stored with the opposite sign must not send the
    // bones the long way round.
    auto* mid = seat->Find("A320_SeatBelt_Mid");
    // The dot product with the low shape goes from 0.87 to -0.87. Blended halfway without a flip,
    // the bones would stand at -150 degrees instead of 30.
    for (const auto& b : mid->Children()) b->SetRotation(-kMid.rotation);
    BeltManager::alpha = 0.25f;
    Frame();
    ExpectRotation(Bone(0)->GetRotation(), R(30, {1, 0, 0}));
}

TEST_F(BeltTest, AKeyShapeWithTooFewBonesLeavesTheRestAloneWithOneLogLine) {
    // Rebuild the low shape with two bones only.
    engine::Destroy(seat->Find("A320_SeatBelt_Low"));
    // Runs before the new chain and the manager are added, so the manager's search meets only the
    // two-bone chain under this name.
    Frame();
    AddShape(kLow, 2);
    std::vector<std::string> lines;
    auto previous = engine::Log::SetSink([&](engine::Log::Level, std::string_view m) { lines.emplace_back(m); });
    // Bone2 has no partner in the short chain, so it must stay wherever it stands now.
    const glm::vec3 before = Bone(2)->GetPosition();
    AddManager();
    for (int f = 0; f < 3; ++f) Frame();
    // The sink writes to a local vector by reference, so the former one has to be back before the
    // test returns.
    engine::Log::SetSink(previous);
    ExpectPosition(Bone(0)->GetPosition(), BonePosition(kLow, 0));
    ExpectPosition(Bone(1)->GetPosition(), BonePosition(kLow, 1));
    ExpectPosition(Bone(2)->GetPosition(), before);
    EXPECT_EQ(lines.size(), 1u);
}

TEST_F(BeltTest, ASeatWithoutTheBeltChainsOnlyClampsTheParameter) {
    engine::Node* bare = engine::SceneManager::Active().CreateRoot("BareSeat");
    std::vector<std::string> lines;
    auto previous = engine::Log::SetSink([&](engine::Log::Level, std::string_view m) { lines.emplace_back(m); });
    bare->AddComponent<BeltManager>();
    Frame();
    // Written after the first frame, which would have reset it. The clamp from 2 to 1 still runs
    // although there are no bones to place.
    BeltManager::alpha = 2.0f;
    Frame();
    engine::Log::SetSink(previous);
    EXPECT_EQ(BeltManager::alpha, 1.0f);
    EXPECT_EQ(lines.size(), 1u);
}
