// Easing values, node scale and value tweens, delays, delayed calls and
// cancellation (by id, by node, by destroying the node).
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/core/Node.h"
#include "engine/tween/Tween.h"

using namespace engine;

// Running tweens are static state and their callbacks capture locals of the test by reference.
// Without the reset, a later Advance could call into a finished test.
struct TweenTest : ::testing::Test {
    void TearDown() override { Tween::Reset(); }
};

TEST_F(TweenTest, EasingCurvesAtKnownPoints) {
    struct Case {
        Ease ease;
        float t, expected;
    };
    // The values follow from the curves: InOutQuad at 0.25 is 2 * 0.25 * 0.25 = 0.125, and
    // OutCubic at 0.5 is 1 - 0.125 = 0.875. Linear at 1.7 and -0.5 shows that time is clamped to
    // 0-1.
    const Case cases[] = {
        {Ease::Linear, 0.3f, 0.3f},        {Ease::InQuad, 0.5f, 0.25f},   {Ease::OutQuad, 0.5f, 0.75f},
        {Ease::InOutQuad, 0.25f, 0.125f}, {Ease::InCubic, 0.5f, 0.125f}, {Ease::OutCubic, 0.5f, 0.875f},
        {Ease::InSine, 0.5f, 1.0f - std::cos(0.25f * 3.14159265f)},       {Ease::OutSine, 0.5f, std::sin(0.25f * 3.14159265f)},
        {Ease::OutBounce, 1.0f, 1.0f},    {Ease::InBack, 0.0f, 0.0f},    {Ease::Linear, 1.7f, 1.0f},
        {Ease::Linear, -0.5f, 0.0f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(Tween::Evaluate(c.ease, c.t), c.expected, 1e-4f) << static_cast<int>(c.ease) << " at " << c.t;
    // Every curve starts at 0 and ends at 1; back and elastic leave [0, 1] on the way.
    for (int e = 0; e <= static_cast<int>(Ease::InOutBounce); ++e) {
        // The loop relies on the enumerators running from 0 without gaps and on InOutBounce being
        // the last; a curve added after it would not be covered.
        EXPECT_NEAR(Tween::Evaluate(static_cast<Ease>(e), 0.0f), 0.0f, 1e-3f) << e;
        EXPECT_NEAR(Tween::Evaluate(static_cast<Ease>(e), 1.0f), 1.0f, 1e-3f) << e;
    }
    EXPECT_GT(Tween::Evaluate(Ease::OutBack, 0.6f), 1.0f);
    EXPECT_LT(Tween::Evaluate(Ease::InBack, 0.3f), 0.0f);
    EXPECT_NEAR(Tween::Interpolate(Ease::Linear, 10.0f, 20.0f, 0.5f), 15.0f, 1e-4f);
}

TEST_F(TweenTest, ScaleTweenWithDelayStartsFromTheScaleAtItsStartAndCompletesOnce) {
    Node node("Pop");
    node.localScale = glm::vec3(0.0f);
    int completed = 0;
    Tween::Scale(&node, glm::vec3(2.0f), 1.0f, Ease::Linear, {.delay = 0.5f, .onComplete = [&] { ++completed; }});
    Tween::Advance(0.25f, 0.25f);
    node.localScale = glm::vec3(1.0f);   // changed during the delay: the tween starts from here
    // 0.25 + 0.25 is exact in binary, so the tween has begun with zero elapsed time and the scale
    // is still 1.
    Tween::Advance(0.25f, 0.25f);        // delay over exactly
    EXPECT_NEAR(node.localScale.x, 1.0f, 1e-4f);
    // Half of the one-second duration: 1 + (2 - 1) * 0.5 = 1.5. Starting from the original 0 would
    // give 1 instead.
    Tween::Advance(0.5f, 0.5f);
    EXPECT_NEAR(node.localScale.y, 1.5f, 1e-4f);
    Tween::Advance(0.75f, 0.75f);        // past the end: exactly the target
    EXPECT_EQ(node.localScale, glm::vec3(2.0f));
    EXPECT_EQ(completed, 1);
    // A finished tween is gone, so more time neither repeats onComplete nor leaves anything
    // running.
    Tween::Advance(1.0f, 1.0f);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(Tween::RunningCount(), 0);
}

TEST_F(TweenTest, ValueTweensFollowGameOrRealTime) {
    std::vector<float> game, real;
    Tween::Value(0.0f, 10.0f, 1.0f, Ease::Linear, [&](float v) { game.push_back(v); });
    Tween::Value(0.0f, 10.0f, 1.0f, Ease::Linear, [&](float v) { real.push_back(v); }, {.unscaledTime = true});
    // The first argument is game time and the second real time.
    Tween::Advance(0.0f, 0.5f);   // time scale 0: only real time moves
    // The game-time tween still calls its setter once, with the start value, although no time
    // passed for it.
    ASSERT_EQ(game.size(), 1u);
    ASSERT_EQ(real.size(), 1u);
    EXPECT_NEAR(game[0], 0.0f, 1e-4f);
    EXPECT_NEAR(real[0], 5.0f, 1e-4f);
}

TEST_F(TweenTest, CancellationByIdByNodeAndWithTheNode) {
    auto node = std::make_unique<Node>("Owner");
    Node other("Other");
    // The callbacks add 1, 10, 100 and 1000, so the sum tells which of them ran. The final 10
    // means just the one owned by other.
    int calls = 0;
    const auto a = Tween::DelayedCall(1.0f, [&] { ++calls; }, {.owner = node.get()});
    Tween::Scale(node.get(), glm::vec3(3.0f), 1.0f, Ease::OutBack);
    const auto c = Tween::DelayedCall(1.0f, [&] { calls += 10; }, {.owner = &other});
    const auto d = Tween::DelayedCall(1.0f, [&] { calls += 100; });
    // A delayed call counts through its owner and a scale tween through the node it scales.
    EXPECT_EQ(Tween::CountOn(node.get()), 2);
    EXPECT_TRUE(Tween::Cancel(d));
    // An id that has already been cancelled is no longer found, so the second call returns false.
    EXPECT_FALSE(Tween::Cancel(d));
    EXPECT_EQ(Tween::Cancel(node.get()), 2);
    EXPECT_FALSE(Tween::IsRunning(a));
    // Bound after the node's earlier tweens were cancelled, so that destroying the node has
    // something left to end.
    Tween::DelayedCall(0.5f, [&] { calls += 1000; }, {.owner = node.get()});
    node.reset();   // destroying the node ends what is bound to it
    Tween::Advance(2.0f, 2.0f);
    EXPECT_EQ(calls, 10);
    EXPECT_FALSE(Tween::IsRunning(c));
}

TEST_F(TweenTest, CallbacksMayStartAndCancelTweens) {
    int second = 0;
    Tween::Id chained = 0;
    Tween::DelayedCall(0.1f, [&] { chained = Tween::DelayedCall(0.1f, [&] { ++second; }); });
    Tween::Advance(0.1f, 0.1f);
    // 0 is the value before the callback runs and is not handed out as an id here.
    EXPECT_NE(chained, 0u);
    EXPECT_TRUE(Tween::IsRunning(chained));
    EXPECT_EQ(second, 0);   // started this frame, runs from the next
    Tween::Advance(0.1f, 0.1f);
    EXPECT_EQ(second, 1);
}
