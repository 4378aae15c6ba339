/*
 * Samples a hanging curve between two nodes into points, tangents and normals, three arrays that
 * share one index. Recompute refreshes the end distance and sag factor first, because
 * CalculatePoint reads both, then resamples and raises the version. Start builds the samples once;
 * Update rebuilds them only when an end pose or the sample count differs from what it last saw. A
 * change to gravityMultiplier or distanceMultiplier alone is not noticed there and needs a call to
 * Recompute.
 */
#include "toolbox/presentation/BezierPath.h"

#include <algorithm>
#include <limits>

#include "engine/core/Node.h"

namespace ostrane::toolbox::procgenutility {

namespace {
float SmoothStep(float a) {
    a = std::clamp(a, 0.0f, 1.0f);
    return a * a * (3.0f - 2.0f * a);
}
glm::vec3 NormalisedOrZero(const glm::vec3& v) {
    const float len = glm::length(v);
    return len > 0.00001f ? v / len : glm::vec3(0.0f);
}
} // namespace

// Rises from 0 to 1 at alpha 0.5 and falls back to 0, with a flat slope at both ends and at the
// top. Alpha 0.25 gives SmoothStep(0.5) = 0.5, and 0.75 gives 1 - SmoothStep(0.5) = 0.5.
float BezierPath::BulgeEasing(float alpha) {
    return alpha < 0.5f ? SmoothStep(2.0f * alpha) : 1.0f - SmoothStep(2.0f * alpha - 1.0f);
}

glm::vec3 BezierPath::CalculateCubicBezierPoint(float t, const glm::vec3& p0, const glm::vec3& p1, const glm::vec3& p2,
                                                const glm::vec3& p3) {
    const float u = 1.0f - t;
    return u * u * u * p0 + 3.0f * u * u * t * p1 + 3.0f * u * t * t * p2 + t * t * t * p3;
}

glm::vec3 BezierPath::CalculatePoint(int index) const {
    if (!start || !end) return glm::vec3(0.0f);
    // Dividing by resolution - 1 puts the last sample on the end node: with 6 samples, index 5
    // gives 1. A single sample sits on the start node, which also avoids a division by zero.
    const float u = resolution > 1 ? static_cast<float>(index) / static_cast<float>(resolution - 1) : 0.0f;
    const glm::vec3 p0 = start->GetPosition(), p3 = end->GetPosition();
    const glm::vec3 p1 = p0 + start->Right() * distanceMultiplier * distance;
    const glm::vec3 p2 = p3 + end->Right() * distanceMultiplier * distance;
    return CalculateCubicBezierPoint(u, p0, p1, p2, p3) -
           glm::vec3(0.0f, 1.0f, 0.0f) * (gravityMultiplier * distanceFactor * BulgeEasing(u));
}

void BezierPath::UpdateDistance() {
    distance = glm::length(start->GetPosition() - end->GetPosition());
    // Equal limits would divide by zero, so they mean no sag. With limits 0 and 0.5, a distance of
    // 0.25 gives a factor of 0.5.
    distanceFactor = maxGravityDistance == minGravityDistance
                         ? 0.0f
                         : std::clamp((distance - minGravityDistance) / (maxGravityDistance - minGravityDistance), 0.0f, 1.0f);
}

void BezierPath::CalculatePoints() {
    const std::size_t n = static_cast<std::size_t>(std::max(0, resolution));
    // The three arrays are resized together, so the size of points stands for all of them.
    if (points.size() != n) {
        points.assign(n, glm::vec3(0.0f));
        tangents.assign(n, glm::vec3(0.0f));
        normals.assign(n, glm::vec3(0.0f));
    }
    if (!start || !end || n == 0) return;
    for (std::size_t i = 0; i < n; ++i) points[i] = CalculatePoint(static_cast<int>(i));
    const glm::vec3 upA = start->Up(), upB = end->Up();
    for (std::size_t i = 0; i < n; ++i) {
        // The tangent spans both neighbours; at the ends the index is clamped and the difference
        // becomes one-sided. A single sample has no neighbour and gets a zero tangent.
        const glm::vec3 t = NormalisedOrZero(points[std::min(i + 1, n - 1)] - points[i == 0 ? 0 : i - 1]);
        tangents[i] = t;
        const float u = n > 1 ? static_cast<float>(i) / static_cast<float>(n - 1) : 0.0f;
        glm::vec3 normal = TransformPose::Lerp(upA, upB, u);
        // Removes the part of the blended up vector that lies along the tangent, leaving the
        // normal perpendicular to the curve.
        if (glm::dot(t, t) >= std::numeric_limits<float>::min()) normal -= t * glm::dot(normal, t);
        normals[i] = NormalisedOrZero(normal);
    }
}

void BezierPath::Recompute() {
    if (start && end) UpdateDistance();
    CalculatePoints();
    IncrementVersion();
}

void BezierPath::SetMaxGravityDistance() {
    if (start && end) maxGravityDistance = glm::length(start->GetPosition() - end->GetPosition());
    Recompute();
}

// Built in Start rather than when created: the end nodes of a scene are
// linked after every component exists.
void BezierPath::Start() {
    Recompute();
    if (start) lastStartPose = TransformPose(start, false);
    if (end) lastEndPose = TransformPose(end, false);
}

void BezierPath::Update() {
    if (!start || !end) return;
    const glm::vec3 sp = start->GetPosition(), ep = end->GetPosition();
    const glm::quat sr = start->GetRotation(), er = end->GetRotation();
    // The max matches the one in CalculatePoints: a negative resolution counts as 0 samples in
    // both places, so it does not force a rebuild on each update.
    if (TransformPose::Changed(lastStartPose, sp, sr) || TransformPose::Changed(lastEndPose, ep, er) ||
        points.size() != static_cast<std::size_t>(std::max(0, resolution)))
        Recompute();
    lastStartPose = TransformPose(sp, sr);
    lastEndPose = TransformPose(ep, er);
}

} // namespace ostrane::toolbox::procgenutility
