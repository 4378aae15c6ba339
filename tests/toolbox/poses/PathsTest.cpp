// Sampled paths: the sagging cable, Catmull-Rom sampling, spline paths
// through child nodes and the version counter.
#include "tests/toolbox/poses/PoseFixture.h"
#include "toolbox/presentation/BezierPath.h"
#include "toolbox/presentation/CatmullRom.h"
#include "toolbox/presentation/SplinePath.h"

using namespace ostrane::toolbox::procgenutility;

// A cable between two ends on the x axis, whose right axes point along the
// cable (so the unsagged curve is the straight segment).
struct CableTest : PoseTest {
    // Borrowed from the active scene, so they hold only between SetUp and the moment the scene is
    // replaced.
    engine::Node *a = nullptr, *b = nullptr, *holder = nullptr;
    BezierPath* path = nullptr;
    void SetUp() override {
        PoseTest::SetUp();
        a = Root("A");
        b = Root("B");
        b->localRotation = Euler(0, 180, 0);   // right axis back towards A
        holder = Root("Cable");
        path = holder->AddComponent<BezierPath>();
        path->start = a;
        path->end = b;
        path->resolution = 5;
        // With this and both right axes along x, sag alone takes the curve off y = 0.
        // HandlesFollowTheEndsRightAxes sets 0.5 to push the handles out.
        path->distanceMultiplier = 0.0f;
        path->gravityMultiplier = 0.2f;
        path->minGravityDistance = 0.0f;
        // With bounds 0 and 0.5 the distance factor is distance / 0.5 until it reaches 1.
        path->maxGravityDistance = 0.5f;
    }
    // End a stays at the origin, so the x given to b is the cable's length. The path notices moved
    // ends while the loop runs, hence the frame before any check.
    void Spread(float distance) {
        b->localPosition = {distance, 0, 0};
        Frames(1);
    }
    // Both ends lie at y = 0, so the negated height of sample i is its drop, positive downwards.
    float Sag(int i) { return -path->GetPoint(i).y; }
};

TEST_F(CableTest, HalfTheFullDistanceSagsHalfInTheMiddleAndNotAtTheEnds) {
    Spread(0.25f);
    EXPECT_FLOAT_EQ(path->distance, 0.25f);
    EXPECT_FLOAT_EQ(path->distanceFactor, 0.5f);
    ASSERT_EQ(path->pointCount(), 5);
    // Sample 2 of 5 is the middle. Distance 0.25 of 0.5 gives factor 0.5, and 0.5 * the gravity
    // multiplier 0.2 is a drop of 0.1.
    EXPECT_NEAR(Sag(2), 0.1f, 1e-6f);
    EXPECT_NEAR(Sag(0), 0.0f, 1e-6f);
    EXPECT_NEAR(Sag(4), 0.0f, 1e-6f);
    // Sample 1 of 5 sits at t = 1/4, so the easing scales the middle's drop of 0.1 down for that
    // place.
    EXPECT_NEAR(Sag(1), 0.1f * BezierPath::BulgeEasing(0.25f), 1e-6f);
    ExpectVec(path->GetPoint(4), {0.25f, 0, 0});
}

TEST_F(CableTest, SagGrowsWithTheDistanceUpToTheFullDistance) {
    // Starts below zero so that the first distance, whose sag is 0, still passes the strict
    // comparison.
    float previous = -1.0f;
    for (float d : {0.0f, 0.1f, 0.2f, 0.35f, 0.5f}) {
        Spread(d);
        EXPECT_GT(Sag(2), previous) << "distance " << d;
        // The sag is linear in the distance: 0.2 gives 0.08, 0.35 gives 0.14 and 0.5 gives the
        // full 0.2.
        EXPECT_NEAR(Sag(2), 0.2f * d / 0.5f, 1e-5f);
        previous = Sag(2);
    }
    for (float d : {0.8f, 3.0f}) {   // beyond the full distance the sag stays full
        Spread(d);
        EXPECT_NEAR(Sag(2), 0.2f, 1e-5f);
    }
    path->minGravityDistance = path->maxGravityDistance = 1.0f;   // equal bounds: no sag
    Spread(2.0f);
    // Equal bounds leave no range to divide by. The factor must then be 0, even though the
    // distance of 2 lies beyond the maximum of 1.
    EXPECT_FLOAT_EQ(path->distanceFactor, 0.0f);
}

TEST_F(CableTest, EndChangesCountVersionsAndRebuildTangentsAndNormals) {
    Spread(0.4f);
    // Read after Spread, so the version step caused by moving b is already in the baseline.
    const int v = path->version();
    Frames(2);
    EXPECT_EQ(path->version(), v);   // nothing moved
    // The roll tilts b's right axis without moving b, so a change of rotation alone has to count,
    // and only once for the frame.
    b->localRotation = Euler(0, 180, 10);
    Frames(1);
    EXPECT_EQ(path->version(), v + 1);
    b->localRotation = Euler(0, 180, 0);
    Frames(1);
    for (int i = 0; i < path->pointCount(); ++i) {
        EXPECT_NEAR(glm::length(path->GetTangent(i)), 1.0f, 1e-5f);
        EXPECT_NEAR(glm::length(path->GetNormal(i)), 1.0f, 1e-5f);
        EXPECT_NEAR(glm::dot(path->GetTangent(i), path->GetNormal(i)), 0.0f, 1e-5f);
    }
    // Takes the current distance of 0.4 as the new maximum and refreshes the factor at once, 0.4 /
    // 0.4 = 1, with no frame in between.
    path->SetMaxGravityDistance();
    EXPECT_FLOAT_EQ(path->maxGravityDistance, 0.4f);
    EXPECT_FLOAT_EQ(path->distanceFactor, 1.0f);
    // No end moves here: a new resolution alone must make the next frame rebuild the samples.
    path->resolution = 9;
    Frames(1);
    EXPECT_EQ(path->pointCount(), 9);
}

TEST_F(CableTest, HandlesFollowTheEndsRightAxes) {
    path->distanceMultiplier = 0.5f;
    path->gravityMultiplier = 0.0f;
    a->localRotation = Euler(0, 0, 90);   // right axis up
    b->localRotation = Euler(0, 0, 90);
    Spread(1.0f);
    const glm::vec3 p0{0, 0, 0}, p3{1, 0, 0}, up{0, 1, 0};
    // Distance 1 * multiplier 0.5 puts each handle 0.5 above its end. At t = 0.5 the two handles
    // weigh 3/8 each, so y = 0.75 * 0.5 = 0.375, which also clears the plain bound below.
    ExpectVec(path->GetPoint(2), BezierPath::CalculateCubicBezierPoint(0.5f, p0, p0 + up * 0.5f, p3 + up * 0.5f, p3));
    EXPECT_GT(path->GetPoint(2).y, 0.3f);
}

TEST(PathVersion, CountsToTheLimitAndWraps) {
    CableTest::Frames(0);
    BezierPath p;
    // The overload with an argument sets the counter. 1000 is still a valid value; the step after
    // it gives 0, and setting 1001 directly gives 0 too.
    p.version(999);
    p.IncrementVersion();
    EXPECT_EQ(p.version(), 1000);
    p.IncrementVersion();
    EXPECT_EQ(p.version(), 0);
    p.version(1001);
    EXPECT_EQ(p.version(), 0);
}

// The expected sample count is segments * resolution. An open curve has points - 1 segments, so 3
// points at 6 give 12; a closed one has as many segments as points, so 4 at 6 give 24.
struct CatmullCase {
    const char* name;
    int points;
    int resolution;
    bool closed;
    std::size_t samples;
};
// GoogleTest finds this overload by argument lookup and shows the name instead of the raw bytes
// when a case fails.
void PrintTo(const CatmullCase& c, std::ostream* os) { *os << c.name; }

class CatmullSampling : public ::testing::TestWithParam<CatmullCase> {};

TEST_P(CatmullSampling, SampleCountsAndTheEndOnTheLastPoint) {
    const auto& c = GetParam();
    std::vector<glm::vec3> points;
    for (int i = 0; i < c.points; ++i) points.push_back({float(i), float(i % 2), 0.5f * i});
    CatmullRom curve(points, c.resolution, c.closed);
    const auto& s = curve.GetPoints();
    ASSERT_EQ(s.size(), c.samples);
    // Every segment starts on its control point.
    const std::size_t segments = c.closed ? points.size() : points.size() - 1;
    // Each segment owns `resolution` consecutive samples, so with 4 per segment the control points
    // are met at samples 0, 4, 8 and 12.
    for (std::size_t i = 0; i < segments; ++i) ExpectVec(s[i * c.resolution].position, points[i], 1e-5f);
    // A closed curve finishes where it began, so its last sample repeats the first control point.
    ExpectVec(s.back().position, c.closed ? points.front() : points.back(), 1e-5f);
    for (const auto& p : s) {
        EXPECT_NEAR(glm::length(p.tangent), 1.0f, 1e-4f);
        // Normals come out with length 0.5, not 1, so code that offsets by them has to normalise
        // first.
        EXPECT_NEAR(glm::length(p.normal), 0.5f, 1e-4f);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, CatmullSampling,
                         ::testing::Values(CatmullCase{"openThreeBySix", 3, 6, false, 12},
                                           CatmullCase{"openFiveByFour", 5, 4, false, 16},
                                           CatmullCase{"closedFourBySix", 4, 6, true, 24}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CatmullSampling, HermiteSampleMatchesTheTangentsOfTheNeighbours) {
    // Segment 1 of 0-1-2-3 on a line with unequal spacing: m0 = (P2 - P0) / 2.
    CatmullRom curve({{0, 0, 0}, {1, 0, 0}, {3, 0, 0}, {6, 0, 0}}, 4, false);
    const auto& s = curve.GetPoints();
    // The end tangents are half the span between the neighbours: m0 = (3 - 0) / 2 = 1.5 and m1 =
    // (6 - 1) / 2 = 2.5.
    const glm::vec3 p0{1, 0, 0}, p1{3, 0, 0}, m0{1.5f, 0, 0}, m1{2.5f, 0, 0};
    // The second of four samples in a segment that is not the last, hence a step of 1/4. The
    // Hermite weights then give x = 1.40625.
    const float t = 0.25f;
    const glm::vec3 expected = (2 * t * t * t - 3 * t * t + 1) * p0 + (t * t * t - 2 * t * t + t) * m0 +
                               (-2 * t * t * t + 3 * t * t) * p1 + (t * t * t - t * t) * m1;
    ExpectVec(s[4 + 1].position, expected, 1e-5f);
}

struct SplinePathTest : PoseTest {
    engine::Node* holder = nullptr;
    SplinePath* path = nullptr;
    void SetUp() override {
        PoseTest::SetUp();
        holder = Root("Spline");
        path = holder->AddComponent<SplinePath>();
    }
    // The holder stays at the origin, so the local position given here is also the world position
    // that the path samples.
    engine::Node* Point(const glm::vec3& p) {
        engine::Node* n = holder->CreateChild("P");
        n->localPosition = p;
        return n;
    }
};

TEST_F(SplinePathTest, ReadyWithThreeChildrenAndRebuiltWhenOneMovesOrIsAdded) {
    Point({0, 0, 0});
    Point({1, 0, 0});
    Frames(1);
    // Two children are one short of the three the path needs, so a frame leaves it not ready.
    EXPECT_FALSE(path->ready());
    engine::Node* last = Point({2, 0, 1});
    Frames(1);
    ASSERT_TRUE(path->ready());
    // Three children make two segments, and the default resolution gives six samples each, so
    // index 11 is the end point.
    EXPECT_EQ(path->pointCount(), 12);
    ExpectVec(path->GetPoint(11), {2, 0, 1});
    const int v = path->version();
    Frames(1);
    EXPECT_EQ(path->version(), v);
    last->localPosition = {2, 1, 1};
    Frames(1);
    EXPECT_EQ(path->version(), v + 1);
    ExpectVec(path->GetPoint(11), {2, 1, 1});
    Point({3, 1, 1});
    Frames(1);
    EXPECT_EQ(path->pointCount(), 18);
    // Takes out the third of four points, so the path falls back from 18 samples to 12 and now
    // ends on the point added last.
    engine::Destroy(last);
    Frames(2);
    EXPECT_EQ(path->pointCount(), 12);
    ExpectVec(path->GetPoint(11), {3, 1, 1});
    path->resolution = 1;   // below 3: two samples per segment
    // Called directly, so no frame is needed before the count of 2 segments * 2 samples = 4 is
    // read.
    path->Rebuild();
    EXPECT_EQ(path->pointCount(), 4);
}
