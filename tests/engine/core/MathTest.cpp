// Curves, noise and random numbers.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/core/AnimationCurve.h"
#include "engine/core/Perlin.h"
#include "engine/core/Random.h"
#include "engine/core/Resources.h"

using namespace engine;

// The line rises 2 per unit of time, so time 1 gives 2. Beyond its keys the curve holds the end
// values: -1 gives 0, not -2, and 5 gives 4, not 10.
TEST(AnimationCurveTest, HermiteKeysAndClampedEnds) {
    const AnimationCurve lin = AnimationCurve::Linear(0, 0, 2, 4);
    EXPECT_FLOAT_EQ(lin.Evaluate(1), 2);
    EXPECT_FLOAT_EQ(lin.Evaluate(-1), 0);
    EXPECT_FLOAT_EQ(lin.Evaluate(5), 4);
    const AnimationCurve ease = AnimationCurve::EaseInOut(0, 0, 1, 1);
    EXPECT_FLOAT_EQ(ease.Evaluate(0.5f), 0.5f);
    // With zero slope at both ends the Hermite cubic is 3t^2 - 2t^3, about 0.028 at t = 0.1.
    EXPECT_LT(ease.Evaluate(0.1f), 0.1f);   // flat start
    AnimationCurve keyed({{1, 10, 0, 0}, {0, 0, 0, 0}});   // sorted on construction
    EXPECT_FLOAT_EQ(keyed.Evaluate(0), 0);
    EXPECT_FLOAT_EQ(keyed.Evaluate(1), 10);
    EXPECT_FLOAT_EQ(AnimationCurve().Evaluate(3), 0);
}

TEST(PerlinTest, SmoothRepeatableAndInRange) {
    // Each bound starts at the far end of the allowed range, so the first sample replaces both.
    float lo = 1, hi = 0;
    for (int i = 0; i < 2000; ++i) {
        const float x = i * 0.173f, y = i * 0.071f;
        const float v = Perlin::Noise(x, y);
        lo = std::min(lo, v);
        hi = std::max(hi, v);
        EXPECT_FLOAT_EQ(v, Perlin::Noise(x, y));
        EXPECT_LT(std::abs(Perlin::Noise(x + 0.001f, y) - v), 0.01f);
    }
    EXPECT_GE(lo, 0.0f);
    EXPECT_LE(hi, 1.0f);
    EXPECT_GT(hi - lo, 0.4f);   // not flat
}

TEST(RandomTest, RangesHoldTheirBounds) {
    Random::InitState(7);
    for (int i = 0; i < 1000; ++i) {
        // The float range may return its upper bound, the integer one may not: Range(0, 4) gives 0
        // to 3.
        const float f = Random::Range(-2.0f, 3.0f);
        EXPECT_GE(f, -2.0f);
        EXPECT_LE(f, 3.0f);
        const int n = Random::Range(0, 4);
        EXPECT_GE(n, 0);
        EXPECT_LT(n, 4);
    }
    EXPECT_EQ(Random::Range(5, 5), 5);
}

TEST(ResourcesTest, PathsStayInsideTheContentFolder) {
    const auto dir = std::filesystem::temp_directory_path() / ("altuvo-res-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "GUI");
    { std::ofstream(dir / "GUI" / "Button_Crash.png") << "x"; }
    { std::ofstream(dir.parent_path() / "outside.png") << "x"; }
    Resources::SetRoot(dir);
    EXPECT_EQ(Resources::Find("GUI/Button_Crash", {".png"}), dir / "GUI" / "Button_Crash.png");
    EXPECT_FALSE(Resources::Find("GUI/Missing", {".png"}));
    // outside.png does exist one level above the root, so an empty result means the path was
    // refused, not that the file was absent.
    EXPECT_FALSE(Resources::Find("../outside", {".png"}));
    // In std::filesystem, joining a folder with an absolute path drops the folder, so such names
    // need refusing too.
    EXPECT_FALSE(Resources::Find("/etc/passwd", {}));
    std::filesystem::remove_all(dir);
}
