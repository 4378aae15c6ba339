// The arc-length spline: Catmull-Rom points against the formula, constant
// speed, the mirrored ends, nearest points and the segment helper.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "tests/toolbox/poses/PoseFixture.h"
#include "toolbox/presentation/PathTools.h"
#include "toolbox/presentation/Spline.h"

using ostrane::toolbox::PathTools;
using ostrane::toolbox::Spline;

namespace {

// The weights of each case add up to 1, so the expected point does not depend on where the origin
// lies.
struct CatmullCase {
    float t;
    // The expected point as weights of P0..P3 (worked out by hand from the formula).
    float w0, w1, w2, w3;
};

TEST(CatmullRomFormula, PointsAtStartMiddleAndEnd) {
    const glm::vec3 p0{-1, 0, 2}, p1{0, 1, 0}, p2{2, 1.5f, -1}, p3{3, -2, 4};
    for (const CatmullCase c : {CatmullCase{0.0f, 0, 1, 0, 0}, CatmullCase{1.0f, 0, 0, 1, 0},
                                CatmullCase{0.5f, -1.0f / 16, 9.0f / 16, 9.0f / 16, -1.0f / 16}}) {
        // At t = 0.5 the x value is (1 + 0 + 18 - 3) / 16 = 1. At t = 0 and 1 the curve passes
        // through P1 and P2, while P0 and P3 only shape it.
        const glm::vec3 expected = c.w0 * p0 + c.w1 * p1 + c.w2 * p2 + c.w3 * p3;
        ExpectVec(Spline::ReturnCatmullRom(c.t, p0, p1, p2, p3), expected, 1e-5f);
        ExpectVec(Spline::ComputePointOnCatmullRomCurve(c.t, p0, p1, p2, p3), expected, 1e-5f);
    }
}

TEST(CatmullRomFormula, QuadraticBezierIgnoresItsFourthPoint) {
    const glm::vec3 a{0, 0, 0}, b{1, 2, 0}, c{2, 0, 0};
    // The weights 1/4, 1/2, 1/4 give (1, 1, 0). The far-off fourth point would shift the result
    // visibly if it had any weight.
    ExpectVec(Spline::CalculateQuadraticBezierPoint(0.5f, a, b, c, {99, 99, 99}), {1, 1, 0});
    ExpectVec(Spline::CalculateQuadraticBezierPoint(1.0f, a, b, c, {99, 99, 99}), c);
}

// Unevenly spaced points that bend in all three axes, so equal steps of the raw curve parameter
// would not cover equal lengths.
Spline Curved() {
    Spline s;
    s.UpdateControlPoints({{0, 0, 0}, {2, 0, 1}, {3, 2, 0}, {1, 4, -1}, {-2, 3, 0}});
    return s;
}

TEST(ArcLengthSpline, EqualParameterStepsCoverEqualLengths) {
    const Spline s = Curved();
    ASSERT_GT(s.totalDistance, 0.0f);
    // Five points make four segments, and the table holds 30 entries for each. The entries add up
    // along the curve, so the last one equals the total length.
    EXPECT_EQ(s.distanceSum.size(), 4u * 30u);
    EXPECT_FLOAT_EQ(s.distanceSum.back().distance, s.totalDistance);
    ExpectVec(s.GetSplinePosition(0.0f), {0, 0, 0});
    ExpectVec(s.GetSplinePosition(1.0f), {-2, 3, 0});
    const int n = 100;
    const float expected = s.totalDistance / n;
    float walked = 0.0f;
    for (int k = 0; k < n; ++k) {
        const float step = glm::length(s.GetSplinePosition((k + 1) / float(n)) - s.GetSplinePosition(k / float(n)));
        // Steps are measured as straight chords, which fall slightly short of the arc, hence a
        // tolerance of 3% here and 1% for the sum.
        EXPECT_NEAR(step, expected, expected * 0.03f) << "step " << k;
        walked += step;
    }
    EXPECT_NEAR(walked, s.totalDistance, s.totalDistance * 0.01f);
    // Clamped outside [0, 1].
    ExpectVec(s.GetSplinePosition(-1.0f), {0, 0, 0});
    ExpectVec(s.GetSplinePosition(3.0f), {-2, 3, 0});
}

TEST(ArcLengthSpline, TooFewPointsGiveTheOrigin) {
    Spline s;
    // A single point spans no segment, so there is no length to walk. The result is the origin and
    // not the point (4, 4, 4).
    s.UpdateControlPoints({{4, 4, 4}});
    ExpectVec(s.GetSplinePosition(0.5f), {0, 0, 0});
    EXPECT_FLOAT_EQ(s.totalDistance, 0.0f);
    s.UpdateControlPoints({});
    // 1.5 lies beyond the end, so the mirroring path must also cope with having no points.
    ExpectVec(s.GetSplinePositionUnclamped(1.5f), {0, 0, 0});
}

TEST(ArcLengthSpline, BeyondTheEndsTheCurveIsMirrored) {
    Spline s;
    s.UpdateControlPoints({{0, 0, 0}, {1, 0, 0}});
    struct Case {
        float alpha;
        glm::vec3 expected;
    };
    // On a line of length 1 the parameter equals x. Mirroring 0.8 through the end gives 2 * 1 -
    // 0.8 = 1.2, and 0.3 through the start gives -0.3.
    for (const Case c : {Case{1.2f, {1.2f, 0, 0}}, Case{-0.3f, {-0.3f, 0, 0}}, Case{0.4f, {0.4f, 0, 0}}})
        ExpectVec(s.GetSplinePositionUnclamped(c.alpha), c.expected, 1e-4f);
    // A bent curve is mirrored through its end point, not continued straight.
    Spline bent = Curved();
    const glm::vec3 end = bent.GetSplinePosition(1.0f);
    ExpectVec(bent.GetSplinePositionUnclamped(1.1f), 2.0f * end - bent.GetSplinePosition(0.9f), 1e-4f);
}

TEST(ArcLengthSpline, NearestPointOnAStraightAndACurvedSpline) {
    Spline line;
    line.UpdateControlPoints({{0, 0, 0}, {5, 0, 0}, {10, 0, 0}});
    ExpectVec(line.GetNearestSplinePoint({3.3f, 2, 0}), {3.3f, 0, 0}, 1e-3f);
    EXPECT_NEAR(line.GetNearestSplinePointAlpha({3.3f, 2, 0}), 0.33f, 2e-3f);
    // Queries before the start or past the end settle on the end itself, so alpha stays within [0,
    // 1].
    EXPECT_FLOAT_EQ(line.GetNearestSplinePointAlpha({-5, 1, 0}), 0.0f);
    EXPECT_FLOAT_EQ(line.GetNearestSplinePointAlpha({15, 1, 0}), 1.0f);
    // Once ordered, the range from 0.2 to 0.9 in seven steps of 0.1 lands on 0.7, which is x = 7.
    EXPECT_FLOAT_EQ(line.GetNearestSplineAlpha({7, 0, 0}, 0.9f, 0.2f, 7), 0.7f);   // bounds put in order
    EXPECT_FLOAT_EQ(line.GetNearestSplineAlpha({7, 0, 0}, 0.4f, 0.4f, 10), 0.4f);  // one sample

    const Spline s = Curved();
    for (const glm::vec3 query : {glm::vec3(2.5f, 1, 1), glm::vec3(0, 4, 0), glm::vec3(3, 0, 0)}) {
        float best = INFINITY;
        // A dense scan of 4001 samples serves as the reference distance. Distances are compared
        // rather than positions, so two almost equally near places on the curve cannot fail the
        // check.
        for (int k = 0; k <= 4000; ++k) best = std::min(best, glm::length(s.GetSplinePosition(k / 4000.0f) - query));
        const glm::vec3 nearest = s.GetNearestSplinePoint(query);
        EXPECT_NEAR(glm::length(nearest - query), best, 2e-3f);
        EXPECT_NEAR(glm::length(s.GetSplinePosition(s.GetNearestSplinePointAlpha(query)) - query), best, 5e-3f);
    }
}

TEST(PathToolsLine, ClosestPointOnASegment) {
    const glm::vec3 a{0, 0, 0}, b{4, 0, 0};
    struct Case {
        glm::vec3 point, expected;
    };
    // The projections onto the segment are x = -2, 9, 1.5 and 0; the first two are clamped to the
    // ends.
    for (const Case c : {Case{{-2, 1, 0}, a}, Case{{9, -3, 1}, b}, Case{{1.5f, 2, -7}, {1.5f, 0, 0}}, Case{{0, 3, 0}, a}})
        ExpectVec(PathTools::GetClosestPointOnLine(c.point, a, b), c.expected);
    // With both ends equal the squared length is 0, so a projection would divide by zero; the
    // shared end is expected instead.
    ExpectVec(PathTools::GetClosestPointOnLine({5, 5, 5}, a, a), a);   // a degenerate segment
}

} // namespace
