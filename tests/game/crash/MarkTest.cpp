// The injury mark of one region on a small stage: the region is a frozen
// body (kinematic, trigger collider, as in the replay) with the mark's
// renderer on a child; static boxes stand in for the seat in front. The
// region is moved into a box between frames, as the replay moves it.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <glm/glm.hpp>

#include "engine/audio/Audio.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Loop.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshRenderer.h"
#include "game/DamageVisualizer.h"
#include "tests/support/GameState.h"

namespace {

constexpr float kStep = engine::Time::fixedDeltaTime;

// Counts the contacts with "FrontSeat" colliders reported in each step.
class SeatContacts : public engine::Component {
public:
    int thisStep = 0;
    int most = 0;   // the most reported in one step
    // Clears the count at the start of each step. Without it the contacts of successive steps
    // would add up, and one collider touched twice would look like two.
    void FixedUpdate() override { thisStep = 0; }
    void OnTriggerStay(engine::Collider* other) override {
        if (other->node->tag == "FrontSeat") most = std::max(most, ++thisStep);
    }
};

// The stage keeps plain pointers to nodes and components that the active scene owns. The audio
// service is a member of the fixture and so outlives the loop's use of it.
class MarkTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetGameClassState();
        engine::Physics::gravity = glm::vec3(0.0f);
        engine::Physics::Install();
        engine::Loop::AddService(&audio);
        engine::SceneManager::SetActive(std::make_unique<engine::Scene>("Marks"));
        auto& scene = engine::SceneManager::Active();

        seat = Box(scene.CreateRoot("SeatBack"), {0, 0, 2}, "FrontSeat");
        // The boxes are 1 deep, so the back fills z 1.5 to 2.5 and this one 2.1 to 3.1. A region
        // 0.2 wide at z 2.3 reaches from 2.2 to 2.4 and lies inside both.
        seatCushion = Box(scene.CreateRoot("SeatCushion"), {0, 0, 2.6f}, "FrontSeat");
        // Solid like the seat but tagged otherwise, and 5 to the side, so touching it tests the
        // tag alone.
        armrest = Box(scene.CreateRoot("Armrest"), {5, 0, 2}, "Untagged");

        region = scene.CreateRoot("Bip001 Head");
        region->localPosition = kAway;
        auto* shape = region->AddComponent<engine::BoxCollider>();
        shape->size = glm::vec3(0.2f);
        shape->isTrigger = true;
        region->AddComponent<engine::Rigidbody>()->isKinematic = true;
        engine::Node* markNode = region->CreateChild("Mark");
        renderer = markNode->AddComponent<engine::MeshRenderer>();
        // Starts white and opaque, so the pale, clear colour found after the first frame must come
        // from the mark.
        renderer->material->color = glm::vec4(1.0f);
        mark = region->AddComponent<DamageVisualizer>();
        // Set before the first frame, because that is when the mark takes over the material of
        // this node's renderer.
        mark->markNode = markNode;
        contacts = region->AddComponent<SeatContacts>();
        Frame();
    }
    void TearDown() override {
        // The loop holds a pointer to the fixture's audio, so it has to let go before the fixture
        // is destroyed.
        engine::Loop::ClearServices();
        engine::Loop::Shutdown();
        engine::Physics::Reset();
    }

    static engine::Node* Box(engine::Node* n, const glm::vec3& at, const std::string& tag) {
        n->localPosition = at;
        n->tag = tag;
        // No rigid body is added, which is what makes the box static.
        n->AddComponent<engine::BoxCollider>()->size = glm::vec3(1.0f);
        return n;
    }
    static void Frame() { engine::Loop::Step(kStep); }
    static void Frames(int n) {
        for (int k = 0; k < n; ++k) Frame();
    }
    float Alpha() const { return renderer->material->color.a; }

    static constexpr glm::vec3 kAway{-5.0f, 0.0f, 0.0f};
    engine::Audio audio{true};
    engine::Node* seat = nullptr;
    engine::Node* seatCushion = nullptr;
    engine::Node* armrest = nullptr;
    engine::Node* region = nullptr;
    engine::MeshRenderer* renderer = nullptr;
    DamageVisualizer* mark = nullptr;
    SeatContacts* contacts = nullptr;
};

TEST_F(MarkTest, FirstFrameSetsUpTheBoneCrackAndAnInvisibleMark) {
    ASSERT_NE(mark->audioSource, nullptr);
    ASSERT_NE(mark->audioSource->clip, nullptr);
    EXPECT_EQ(mark->audioSource->clip->Name(), "Bone_Crack");
    // The pitch may lie anywhere in this range, so the limits are checked and not one value.
    EXPECT_GE(mark->audioSource->pitch, 0.2f);
    EXPECT_LE(mark->audioSource->pitch, 0.55f);
    EXPECT_FLOAT_EQ(mark->audioSource->volume, 0.9f);
    EXPECT_FALSE(mark->audioSource->IsPlaying());
    // The mark works on the renderer's own material, not on a copy, which is why the tests can
    // read the fade from the renderer.
    EXPECT_EQ(mark->controlledMaterial, renderer->material);
    EXPECT_EQ(renderer->material->color, glm::vec4(0.8f, 0.8f, 0.8f, 0.0f));
    // Called without an argument this reads the switch; with one it sets it. Regions start
    // switched off.
    EXPECT_FALSE(mark->EnableVisualization());
    EXPECT_FALSE(renderer->enabled) << "an unmarked region is not drawn at all";
}

TEST_F(MarkTest, AppliedMarkEasesToSixTenthsOverTwoSecondsAndResetHidesItNextFrame) {
    mark->ApplyDamage();
    // The fade takes 2 s, so 50 steps of 0.02 s bring it to 0.5. The ease is also 0.5 there, and
    // 0.5 x 0.6 gives the alpha of 0.3.
    Frames(50);   // 1 s: half way, where the ease is at half
    EXPECT_NEAR(Alpha(), 0.3f, 0.02f);
    EXPECT_TRUE(renderer->enabled);
    // Brings the total to 2.2 s, past the end, where the alpha must stay at its ceiling.
    Frames(60);
    EXPECT_FLOAT_EQ(Alpha(), 0.6f);
    EXPECT_FLOAT_EQ(renderer->material->color.r, 0.8f);
    // The flags fall at once, but the colour and the renderer follow only when the next frame
    // runs.
    mark->Reset();
    EXPECT_FALSE(mark->isCollided);
    EXPECT_FALSE(mark->enableVisualization);
    Frame();
    EXPECT_EQ(Alpha(), 0.0f);
    EXPECT_FALSE(renderer->enabled);
}

TEST_F(MarkTest, OnlyAnEnabledRegionTouchingAFrontSeatColliderIsMarked) {
    struct Case {
        const char* what;
        bool enabled;
        glm::vec3 at;
        bool marked;
    } cases[] = {
        {"enabled, in the seat in front", true, {0, 0, 2}, true},
        {"disabled, in the seat in front", false, {0, 0, 2}, false},
        {"enabled, in a collider with another tag", true, {5, 0, 2}, false},
        {"enabled, touching nothing", true, kAway, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        region->SetPosition(kAway);
        // The region leaves the last row's collider before the reset; a contact still reported
        // afterwards could mark it again.
        Frames(2);
        mark->Reset();
        // Stopped explicitly, so that a crack still sounding from the row before cannot pass for a
        // new one.
        mark->audioSource->Stop();
        Frame();
        mark->EnableVisualization(c.enabled);
        region->SetPosition(c.at);
        Frames(10);
        // Flag, sound and colour must agree: a contact that counts sets off all three, any other
        // none.
        EXPECT_EQ(mark->isCollided, c.marked);
        EXPECT_EQ(mark->audioSource->IsPlaying(), c.marked);
        EXPECT_EQ(Alpha() > 0.0f, c.marked);
    }
}

TEST_F(MarkTest, TwoFrontSeatCollidersInOneStepMarkOnceAndStayingDoesNotRestart) {
    mark->EnableVisualization(true);
    region->SetPosition({0, 0, 2.3f});   // inside the seat back and the cushion at once
    Frame();
    // Guards the test itself: if the two contacts did not fall in one step, marking once would
    // prove nothing.
    ASSERT_EQ(contacts->most, 2) << "both colliders reported in the same step";
    EXPECT_TRUE(mark->isCollided);
    ASSERT_TRUE(mark->audioSource->IsPlaying());
    const float soundAt = mark->audioSource->GetTime();
    const float fadeAt = mark->trasparencyfader.GetValue();

    Frames(10);   // still overlapping: stay notices every step
    EXPECT_GT(mark->audioSource->GetTime(), soundAt) << "the crack is not started again";
    // Ten steps of 0.02 s over a fade of 2 s add 0.1 to the fader; a restart on any of them would
    // leave it lower.
    EXPECT_NEAR(mark->trasparencyfader.GetValue(), fadeAt + 10 * kStep / 2.0f, 1e-4f) << "nor the fade";
}

TEST_F(MarkTest, ACrashSequenceMarkWithoutContactLetsALaterContactRestartTheFade) {
    mark->ApplyDamage();
    Frames(50);
    // ApplyDamage fades the mark in without setting the contact flag, so the region can still take
    // its first contact.
    ASSERT_FALSE(mark->isCollided);
    ASSERT_GT(mark->trasparencyfader.GetValue(), 0.4f);
    mark->EnableVisualization(true);
    region->SetPosition({0, 0, 2});
    Frame();
    EXPECT_TRUE(mark->isCollided);
    // The fader stood near 0.5 before the contact. One step from zero brings it to about 0.01, so
    // a value under 0.05 can only come from a restart.
    EXPECT_LT(mark->trasparencyfader.GetValue(), 0.05f) << "the contact fades the mark in from nothing";
}

TEST_F(MarkTest, RemovalLeavesTheMaterialPaleAndClear) {
    mark->ApplyDamage();
    Frames(20);
    const engine::MaterialPtr material = renderer->material;   // shared: it outlives the scene
    // Replacing the active scene destroys the old one with its mark and renderer, so from here on
    // only the material held above may be read.
    engine::SceneManager::SetActive(std::make_unique<engine::Scene>("Next"));
    // The removal writes a grey of 0.9, not the 0.8 of a live mark, so this colour cannot be left
    // over from the fade.
    EXPECT_EQ(material->color, glm::vec4(0.9f, 0.9f, 0.9f, 0.0f));
}

} // namespace
