/*
 * Looks up points on a curve by share of its length and searches it for the point nearest a
 * position. Initialize turns controlPoints into the distanceSum table; the single-alpha lookup
 * reads both, and the unclamped and nearest-point methods build on that lookup. After a change to
 * controlPoints or stepsNum, Initialize must run again, as UpdateControlPoints makes sure, or the
 * table no longer matches the curve.
 */
#include "toolbox/presentation/Spline.h"

#include <algorithm>
#include <cmath>

#include "toolbox/presentation/PathTools.h"
#include "toolbox/presentation/TransformPose.h"

namespace ostrane::toolbox {

void Spline::UpdateControlPoints(const std::vector<glm::vec3>& points) {
    controlPoints = points;
    Initialize();
}

void Spline::Initialize() {
    distanceSum.clear();
    totalDistance = 0.0f;
    const int count = static_cast<int>(controlPoints.size());
    if (count < 2) return;
    const int steps = std::max(1, stepsNum);
    // One entry per step: 3 points with 30 steps make 60 entries, and segment 1 starts at entry
    // 30.
    distanceSum.resize(static_cast<std::size_t>((count - 1) * steps));
    // Step ends are j / steps exactly, so the last step of a segment ends at
    // 1 and no step runs past it.
    for (int i = 0; i < count - 1; ++i)
        for (int j = 0; j < steps; ++j) {
            const float start = static_cast<float>(j) / steps;
            const float end = j + 1 == steps ? 1.0f : static_cast<float>(j + 1) / steps;
            const float d = glm::length(GetSplinePosition(i, end) - GetSplinePosition(i, start));
            distanceSum[static_cast<std::size_t>(i * steps + j)] = SplineEntry{i, end, d};
            totalDistance += d;
        }
    // Turns step lengths into running lengths: 2, 3, 1 become 2, 5, 6. The lookup's search relies
    // on this ascending order.
    float sum = 0.0f;
    for (auto& e : distanceSum) {
        sum += e.distance;
        e.distance = sum;
    }
    distanceSum.back().distance = totalDistance;
}

glm::vec3 Spline::GetSplinePosition(int index, float alpha, float /*forwardOffset*/) const {
    const int n = static_cast<int>(controlPoints.size());
    if (n == 0) return glm::vec3(0.0f);
    const int last = n - 1;
    // An index past the last segment falls back to the last one, and a negative index to the
    // first. at() then repeats the end points where a neighbour does not exist, so the curve
    // reaches the first and last control points.
    int b = std::min(index, n - 2);
    if (b < 0) b = 0;
    auto at = [&](int i) { return controlPoints[static_cast<std::size_t>(std::clamp(i, 0, last))]; };
    return ReturnCatmullRom(alpha, at(b - 1), at(b), at(b + 1), at(b + 2));
}

glm::vec3 Spline::GetSplinePosition(float alpha) const {
    if (controlPoints.size() < 2 || distanceSum.empty()) return glm::vec3(0.0f);
    const float d = std::clamp(alpha, 0.0f, 1.0f) * totalDistance;
    // Finds the first step that ends at or beyond d, then blends between its two ends. With
    // running lengths 4 and 6 around d = 5, f is 0.5.
    const auto it = std::find_if(distanceSum.begin(), distanceSum.end(), [d](const SplineEntry& e) { return e.distance >= d; });
    const std::size_t i = it == distanceSum.end() ? distanceSum.size() - 1 : static_cast<std::size_t>(it - distanceSum.begin());
    const SplineEntry a = i == 0 ? SplineEntry{0, 0.0f, 0.0f} : distanceSum[i - 1];
    const SplineEntry& b = distanceSum[i];
    const float span = b.distance - a.distance;
    // Coincident control points give steps of zero length; f is then 0 instead of a division by
    // zero.
    const float f = span > 0.0f ? std::clamp((d - a.distance) / span, 0.0f, 1.0f) : 0.0f;
    return TransformPose::Lerp(GetSplinePosition(a.segment, a.alpha), GetSplinePosition(b.segment, b.alpha), f);
}

glm::vec3 Spline::GetSplinePositionUnclamped(float alpha) const {
    // At -0.2 this takes the point at 0.2 and reflects it through the start point.
    if (alpha < 0.0f) return 2.0f * GetSplinePosition(0.0f) - GetSplinePosition(std::fabs(alpha));
    if (alpha > 1.0f) return 2.0f * GetSplinePosition(1.0f) - GetSplinePosition(std::fabs(2.0f - alpha));
    return GetSplinePosition(alpha);
}

float Spline::GetNearestSplineAlpha(const glm::vec3& point, float min, float max, int sampleNum) const {
    float lo = std::clamp(min, 0.0f, 1.0f), hi = std::clamp(max, 0.0f, 1.0f);
    if (lo > hi) std::swap(lo, hi);
    // A range that clamps to a single value is sampled once.
    const int samples = lo == hi ? 0 : std::max(1, sampleNum);
    const float step = samples ? (hi - lo) / samples : 0.0f;
    float best = lo, bestDistance = INFINITY;
    for (int k = 0; k <= samples; ++k) {
        const float a = k == samples ? hi : lo + step * k;
        const glm::vec3 d = GetSplinePosition(a) - point;
        const float distance = glm::dot(d, d);
        if (distance < bestDistance) {
            bestDistance = distance;
            best = a;
        }
    }
    if (best < 0.001f) return 0.0f;
    if (best > 0.999f) return 1.0f;
    return best;
}

// Three passes narrow the sample spacing from 0.1 to 0.02 to 0.002, each searching around the
// previous best.
float Spline::GetNearestSplinePointAlpha(const glm::vec3& point) const {
    float a = GetNearestSplineAlpha(point, 0.0f, 1.0f, 10);
    a = GetNearestSplineAlpha(point, a - 0.1f, a + 0.1f, 10);
    return GetNearestSplineAlpha(point, a - 0.01f, a + 0.01f, 10);
}

glm::vec3 Spline::GetNearestSplinePoint(const glm::vec3& point) const {
    float a = GetNearestSplineAlpha(point, 0.0f, 1.0f, 10);
    a = GetNearestSplineAlpha(point, a - 0.1f, a + 0.1f, 10);
    // Instead of a third pass, the curve around a is treated as a straight chord spanning 0.02 of
    // the length; near the ends the lookup's clamping shortens it.
    return PathTools::GetClosestPointOnLine(point, GetSplinePosition(a - 0.01f), GetSplinePosition(a + 0.01f));
}

glm::vec3 Spline::ReturnCatmullRom(float t, const glm::vec3& p0, const glm::vec3& p1, const glm::vec3& p2,
                                   const glm::vec3& p3) {
    const float t2 = t * t, t3 = t2 * t;
    return 0.5f * (2.0f * p1 + (p2 - p0) * t + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * t2 +
                   (3.0f * p1 - p0 - 3.0f * p2 + p3) * t3);
}

glm::vec3 Spline::ComputePointOnCatmullRomCurve(float t, const glm::vec3& a, const glm::vec3& b, const glm::vec3& c,
                                                const glm::vec3& d) {
    // The same polynomial as ReturnCatmullRom, gathered by powers of t and evaluated by Horner's
    // rule.
    const glm::vec3 c0 = b;
    const glm::vec3 c1 = 0.5f * (c - a);
    const glm::vec3 c2 = 0.5f * (2.0f * a - 5.0f * b + 4.0f * c - d);
    const glm::vec3 c3 = 0.5f * (3.0f * b - a - 3.0f * c + d);
    return ((c3 * t + c2) * t + c1) * t + c0;
}

glm::vec3 Spline::CalculateQuadraticBezierPoint(float t, const glm::vec3& p0, const glm::vec3& p1, const glm::vec3& p3,
                                                const glm::vec3& /*p2*/) {
    const float u = 1.0f - t;
    return u * u * p0 + 2.0f * u * t * p1 + t * t * p3;
}

} // namespace ostrane::toolbox
