// Angles, vectors, numbers and container helpers of Utility.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/core/Random.h"
#include "game/Utility.h"

namespace {
// Builds a turn about the vertical y axis. glm::angleAxis takes radians, so the degrees used in
// the tables are converted here.
glm::quat Yaw(float degrees) { return glm::angleAxis(glm::radians(degrees), glm::vec3(0, 1, 0)); }
} // namespace

TEST(UtilityMathTest, SignedAngleOfVectorsIsSignedByTheCrossProductsX) {
    struct Case {
        // The size of the result is the angle between the vectors, and the sign comes from the x
        // of a x b. For (0,2,0) and (0,-3,-3) that x is 2 * -3 = -6, so 135 degrees becomes -135.
        // An x of 0 counts as positive, which is why opposite vectors give 180. Swapping a and b
        // flips the sign only when x is not 0.
        glm::vec3 a, b;
        float expected;
    } cases[] = {
        {{0, 1, 0}, {0, 0, 1}, 90},      // A x B = (1, 0, 0)
        {{0, 0, 1}, {0, 1, 0}, -90},     // A x B = (-1, 0, 0)
        {{0, 1, 0}, {0, 1, 1}, 45},
        {{0, 2, 0}, {0, -3, -3}, -135},  // lengths do not matter
        {{1, 0, 0}, {0, 1, 0}, 90},      // cross product along z: x is 0, so positive
        {{0, 1, 0}, {0, -1, 0}, 180},
        {{0, 1, 0}, {0, 1, 0}, 0},
        {{0, 0, 0}, {0, 1, 0}, 0},       // degenerate vector
        {{1e-9f, 0, 0}, {0, 1e-9f, 0}, 0},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(Utility::SignedAngle(c.a, c.b), c.expected, 1e-3f)
            << "(" << c.a.x << "," << c.a.y << "," << c.a.z << ") to (" << c.b.x << "," << c.b.y << "," << c.b.z
            << ")";
}

TEST(UtilityMathTest, SignedAngleOfRotationsComparesHeadings) {
    struct Case {
        // The result takes the short way round. From 170 to -170 the plain difference is -340, and
        // adding a full turn gives 20.
        float a, b, expected;
    } cases[] = {
        {0, 30, 30}, {30, 0, -30}, {170, -170, 20}, {-170, 170, -20}, {0, 180, 180}, {45, 45, 0},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(Utility::SignedAngle(Yaw(c.a), Yaw(c.b)), c.expected, 1e-3f) << c.a << " to " << c.b;
    // A pitch does not change the heading of the forward axis.
    const glm::quat pitched = glm::angleAxis(glm::radians(30.0f), glm::vec3(1, 0, 0));
    // The glm::quat constructor takes w first, so (1, 0, 0, 0) is the identity rotation.
    EXPECT_NEAR(Utility::SignedAngle(glm::quat(1, 0, 0, 0), pitched), 0.0f, 1e-3f);
}

TEST(UtilityMathTest, ClampAngleWrapsOnceThenClamps) {
    struct Case {
        // The wrap adds or subtracts 360 once, and the clamp comes after it. An angle past the
        // upper limit can therefore land on the lower one: 200 becomes -160 and is clamped to -90,
        // not 90. Callers have to keep angles within one turn of the range, since -600 only gets
        // to -240.
        float angle, min, max, expected;
    } cases[] = {
        {200, -90, 90, -90},     // 200 wraps to -160, below the range
        {190, -180, 180, -170},
        {-190, -180, 180, 170},
        {-600, -180, 180, -180}, // wraps only once: -240, then clamped
        {45, 0, 30, 30},
        {10, 0, 30, 10},
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(Utility::ClampAngle(c.angle, c.min, c.max), c.expected) << c.angle;
}

TEST(UtilityMathTest, InterpolationsTakeFixedStepsWithoutOvershoot) {
    // The third argument is the largest step, not a fraction of the way: from 0 towards 10 by 3
    // gives 3. If the target is nearer than the step, the result is the target itself, so repeated
    // calls settle there without swinging around it.
    EXPECT_FLOAT_EQ(Utility::FloatInterpolation(0, 10, 3), 3);
    EXPECT_FLOAT_EQ(Utility::FloatInterpolation(10, 0, 3), 7);
    EXPECT_FLOAT_EQ(Utility::FloatInterpolation(0, 1, 3), 1);
    EXPECT_FLOAT_EQ(Utility::FloatInterpolation(1, 0, 3), 0);
    EXPECT_FLOAT_EQ(Utility::FloatInterpolation(2, 2, 1), 2);
    // Each component steps on its own: x goes from 0 to 1, y from 5 to 4, and z stops at 1.5 after
    // half a step. The path is therefore not a straight line towards the target when the distances
    // differ.
    EXPECT_EQ(Utility::Vector3Interpolation({0, 5, 1}, {10, 0, 1.5f}, 1), glm::vec3(1, 4, 1.5f));
}

TEST(UtilityMathTest, VectorClampAndShorterVector) {
    EXPECT_NEAR(glm::length(Utility::VectorClamp({3, 4, 0}, 1, 2)), 2.0f, 1e-5f);
    // The length of (3, 4, 0) is 5. Bringing it down to 2 scales every component by 2 / 5, so x
    // becomes 1.2 and the direction is kept.
    EXPECT_NEAR(Utility::VectorClamp({3, 4, 0}, 1, 2).x, 1.2f, 1e-5f);
    EXPECT_NEAR(glm::length(Utility::VectorClamp({0.3f, 0.4f, 0}, 1, 2)), 1.0f, 1e-5f);
    EXPECT_EQ(Utility::VectorClamp({0.3f, 0.4f, 0}, 0.1f, 2), glm::vec3(0.3f, 0.4f, 0));
    // A vector this short gives no usable direction to stretch, so the result is zero even though
    // the minimum length is 1. Callers cannot count on the minimum for vectors near zero.
    EXPECT_EQ(Utility::VectorClamp({1e-6f, 0, 0}, 1, 2), glm::vec3(0));
    EXPECT_EQ(Utility::VectorMinMagnitute({1, 0, 0}, {0, 2, 0}), glm::vec3(1, 0, 0));
    EXPECT_EQ(Utility::VectorMinMagnitute({0, 3, 0}, {0, 2, 0}), glm::vec3(0, 2, 0));
    EXPECT_EQ(Utility::VectorMinMagnitute({1, 0, 0}, {0, 1, 0}), glm::vec3(0, 1, 0)) << "tie: second";
}

TEST(UtilityMathTest, CirclePositionSpreadsElementsOverTheArc) {
    // The step is the arc divided by count - 1, so elements sit on both ends of the arc: 90 / 2 =
    // 45 degrees. Steps are subtracted from the start angle, and the angle runs from the x axis
    // towards y, so index 0 is straight above the centre at y = 2 + 2 = 4.
    const glm::vec3 centre{1, 2, 3};
    // Three elements over 90 degrees from 90: at 90, 45 and 0 degrees about z.
    const glm::vec3 first = Utility::CirclePosition(centre, 2, 90, 90, 3, 0);
    const glm::vec3 middle = Utility::CirclePosition(centre, 2, 90, 90, 3, 1);
    const glm::vec3 last = Utility::CirclePosition(centre, 2, 90, 90, 3, 2);
    EXPECT_NEAR(first.x, 1, 1e-5f);
    EXPECT_NEAR(first.y, 4, 1e-5f);
    EXPECT_NEAR(middle.x, 1 + std::sqrt(2.0f), 1e-5f);
    EXPECT_NEAR(middle.y, 2 + std::sqrt(2.0f), 1e-5f);
    EXPECT_NEAR(last.x, 3, 1e-5f);
    EXPECT_NEAR(last.y, 2, 1e-5f);
    EXPECT_FLOAT_EQ(last.z, 3);
    // A single element sits at the start angle instead of dividing by zero.
    const glm::vec3 only = Utility::CirclePosition(centre, 2, 90, 90, 1, 0);
    EXPECT_NEAR(only.x, 1, 1e-5f);
    EXPECT_NEAR(only.y, 4, 1e-5f);
}

TEST(UtilityMathTest, NumberHelpers) {
    // The two limits may come in either order, and both belong to the range.
    EXPECT_TRUE(Utility::IsBetween(2, 3, 1));
    EXPECT_TRUE(Utility::IsBetween(1, 1, 3));
    EXPECT_TRUE(Utility::IsBetween(3, 1, 3));
    EXPECT_FALSE(Utility::IsBetween(3.01f, 1, 3));

    struct Falloff {
        // The two functions read zeroDistance differently. For linear it is the length of the
        // falloff after maxInt: 1 - (3 - 2) / 4 = 0.75. For real it is the value at which the
        // result reaches 0: 1 - (3 - 2) / (4 - 2) = 0.5. Passing one kind of distance to the other
        // function gives a wrong slope without any error.
        float value, maxInt, zeroDistance, linear, real;
    } falloffs[] = {
        {1, 2, 4, 1, 1},          // below maxInt
        {2, 2, 4, 1, 1},          // at maxInt the falloff starts
        {3, 2, 4, 0.75f, 0.5f},
        {4, 2, 4, 0.5f, 0},
        {9, 2, 4, 0, 0},
        {3, 2, 0, 0, 0},          // no falloff length: a step, not a division by zero
        {2, 2, 2, 1, 0},          // zero-width falloff: only the real one steps at maxInt
    };
    for (const auto& f : falloffs) {
        EXPECT_FLOAT_EQ(Utility::LinearCalculator(f.value, f.maxInt, f.zeroDistance), f.linear) << f.value;
        EXPECT_FLOAT_EQ(Utility::LinearCalculatorReal(f.value, f.maxInt, f.zeroDistance), f.real) << f.value;
    }

    // The arguments are time, period, minimum and maximum. The wave starts at the midpoint 2,
    // reaches 3 after a quarter of the 4 s period and 1 after three quarters.
    EXPECT_NEAR(Utility::SinTimer(0, 4, 1, 3), 2, 1e-5f);
    EXPECT_NEAR(Utility::SinTimer(1, 4, 1, 3), 3, 1e-5f);
    EXPECT_NEAR(Utility::SinTimer(3, 4, 1, 3), 1, 1e-5f);

    // The signed values would average 0. The expected 2 is the mean of the magnitudes 1, 2, 3 and
    // 2.
    const float values[] = {-1, 2, -3, 2};
    EXPECT_FLOAT_EQ(Utility::VectorMid(values), 2);
    EXPECT_FLOAT_EQ(Utility::VectorMid({}), 0);

    EXPECT_FLOAT_EQ(Utility::CalcTime(0, 25'000'000), 2.5f);   // 100 ns ticks
    // The result is the second time minus the first, so swapped arguments give a negative time
    // instead of being corrected.
    EXPECT_FLOAT_EQ(Utility::CalcTime(25'000'000, 0), -2.5f);
}

TEST(UtilityMathTest, ContainerHelpers) {
    std::vector<int> v(6);
    Utility::InitializeVector(v);
    EXPECT_EQ(v, (std::vector<int>{0, 1, 2, 3, 4, 5}));

    // The fixed seed makes the shuffled order repeatable from run to run.
    engine::Random::InitState(11);
    Utility::ShuffleVector(v);
    // Sorting a copy and comparing it with the start list shows that no element was lost or
    // doubled. It does not check that the order changed.
    std::vector<int> sorted = v;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::vector<int>{0, 1, 2, 3, 4, 5})) << "a permutation";

    const std::vector<int> src{7, 8, 9};
    // One destination is shorter than the source and one is longer. The copy stops at the shorter
    // length and never resizes: the first gets 7 and 8, and the second keeps its last two zeros.
    std::vector<int> shortDest(2, 0), longDest(5, 0);
    Utility::CopyVector<int>(src, shortDest);
    Utility::CopyVector<int>(src, longDest);
    EXPECT_EQ(shortDest, (std::vector<int>{7, 8}));
    EXPECT_EQ(longDest, (std::vector<int>{7, 8, 9, 0, 0}));

    // The choice is random, so only membership is checked. Fifty draws from three elements make a
    // wrong index range likely to show.
    for (int i = 0; i < 50; ++i) {
        const int e = Utility::RandomElement(src);
        EXPECT_TRUE(e >= 7 && e <= 9) << e;
    }
    EXPECT_EQ(Utility::RandomElement(std::vector<int>{}), 0) << "empty: a default value, not a crash";
}
