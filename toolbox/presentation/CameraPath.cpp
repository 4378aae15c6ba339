/*
 * Places a node on a spline at a given share of its length. Initialize gathers the control points
 * and builds a table of running distances; GetSplineTransform searches it to turn the eased alpha
 * into a curve point and a look direction, so with two or more points nothing moves until the
 * table exists. LateUpdate passes control between paths through the static
 * enabledSplineController: a path whose eased alpha changed stops the previous owner, then moves
 * the target itself.
 */
#include "toolbox/presentation/CameraPath.h"

#include <algorithm>

#include "engine/core/Node.h"
#include "engine/core/Time.h"
#include "toolbox/presentation/TransformPose.h"

namespace ostrane::toolbox::camerasystem {

namespace {
float SmoothStep(float a) {
    a = std::clamp(a, 0.0f, 1.0f);
    return 3.0f * a * a - 2.0f * a * a * a;
}
} // namespace

void CameraPath::Play() {
    alpha = 0.0f;
    active = true;
    // Weight 1 puts the target on the start at once, where UpdatePosition would only ease it
    // there.
    GetSplineTransform(EaseAlpha(), target, 1.0f);
}

void CameraPath::Alpha(float value) {
    alpha = value;
    UpdatePosition();
}

float CameraPath::EaseAlpha() const {
    switch (transition) {
    case Transition::Linear: return alpha;
    case Transition::EaseIn: return 2.0f * SmoothStep(alpha / 2.0f);
    case Transition::EaseOut: return 2.0f * (SmoothStep(alpha / 2.0f + 0.5f) - 0.5f);
    case Transition::EaseInOut: return SmoothStep(alpha);
    }
    return alpha;
}

// The steps of a segment are counted, not added up: a float sum of 1/steps
// can fall short of 1 and make one step more than the table has room for.
void CameraPath::Initialize() {
    // Child nodes replace a list set beforehand; without children that list is kept.
    if (node->ChildCount() > 0) {
        controlPoints.clear();
        for (std::size_t i = 0; i < node->ChildCount(); ++i) controlPoints.push_back(node->Child(i));
    }
    distanceSum.clear();
    totalDistance = 0.0f;
    const int n = static_cast<int>(controlPoints.size());
    if (n < 2 || stepsNum < 1) return;
    distanceSum.resize(static_cast<std::size_t>((n - 1) * stepsNum));
    for (int i = 0; i < n - 1; ++i)
        for (int s = 0; s < stepsNum; ++s) {
            const float start = static_cast<float>(s) / stepsNum, end = static_cast<float>(s + 1) / stepsNum;
            // Three points at 30 steps give 60 entries; entry 35 is segment 1 with end parameter
            // 6/30 = 0.2.
            SampleEntry& e = distanceSum[static_cast<std::size_t>(i * stepsNum + s)];
            e.segment = i;
            e.param = end;
            e.distance = glm::distance(GetSplinePosition(i, start, 0.0f), GetSplinePosition(i, end, 0.0f));
            totalDistance += e.distance;
        }
    float sum = 0.0f;
    for (SampleEntry& e : distanceSum) {
        sum += e.distance;
        e.distance = sum;
    }
    distanceSum.back().distance = totalDistance;
}

glm::vec3 CameraPath::GetSplinePosition(int index, float t, float forwardOffset) const {
    const int n = static_cast<int>(controlPoints.size());
    if (n == 0) return glm::vec3(0.0f);
    const int last = n - 1;
    // Indices are clamped, so an end point doubles as its own missing neighbour: with four points,
    // segment 0 uses points 0, 0, 1, 2. An index of n - 1 falls back to the last segment.
    const int b = std::max(0, std::min(index, n - 2));
    glm::vec3 p[4];
    for (int k = 0; k < 4; ++k) {
        const engine::Node* c = controlPoints[static_cast<std::size_t>(std::clamp(b - 1 + k, 0, last))];
        p[k] = c ? c->GetPosition() + c->Forward() * forwardOffset : glm::vec3(0.0f);
    }
    return ReturnCatmullRom(t, p[0], p[1], p[2], p[3]);
}

// t = 0 gives p1 and t = 1 gives p2; p0 and p3 only shape the tangents, so neighbouring segments
// join without a gap.
glm::vec3 CameraPath::ReturnCatmullRom(float t, glm::vec3 p0, glm::vec3 p1, glm::vec3 p2, glm::vec3 p3) {
    return 0.5f * (2.0f * p1 + (p2 - p0) * t + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * (t * t) +
                   (3.0f * p1 - p0 - 3.0f * p2 + p3) * (t * t * t));
}

// Same polynomial as ReturnCatmullRom with the 0.5 folded into the coefficients, so the two must
// change together.
glm::vec3 CameraPath::ComputePointOnCatmullRomCurve(float t, glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d) {
    const glm::vec3 c0 = b;
    const glm::vec3 c1 = 0.5f * (c - a);
    const glm::vec3 c2 = 0.5f * (2.0f * a - 5.0f * b + 4.0f * c - d);
    const glm::vec3 c3 = 0.5f * (3.0f * b - a - 3.0f * c + d);
    return c0 + c1 * t + c2 * (t * t) + c3 * (t * t * t);
}

void CameraPath::GetSplineTransform(float a, engine::Node* t, float lerp) {
    if (controlPoints.empty() || !t) return;
    if (controlPoints.size() == 1) {
        if (const engine::Node* p = controlPoints[0]) {
            t->SetPosition(p->GetPosition());
            t->SetRotation(p->GetRotation());
        }
        return;
    }
    if (distanceSum.empty()) return;
    const float d = std::clamp(a, 0.0f, 1.0f) * totalDistance;
    // Finds the first entry that reaches d. With running sums 3, 6, 10 and a = 0.5, d is 5, so A
    // ends at 3, B at 6 and f is 2/3.
    std::size_t i = 0;
    while (i + 1 < distanceSum.size() && distanceSum[i].distance < d) ++i;
    const SampleEntry A = i == 0 ? SampleEntry{} : distanceSum[i - 1];
    const SampleEntry& B = distanceSum[i];
    const float span = B.distance - A.distance;
    // Coincident points give a span of zero, which must not be divided by.
    const float f = span > 0.0f ? std::clamp((d - A.distance) / span, 0.0f, 1.0f) : 0.0f;
    const glm::vec3 q = TransformPose::Lerp(GetSplinePosition(A.segment, A.param, 0.0f), GetSplinePosition(B.segment, B.param, 0.0f), f);
    const glm::vec3 look =
        TransformPose::Lerp(GetSplinePosition(A.segment, A.param, 1.0f), GetSplinePosition(B.segment, B.param, 1.0f), f);
    t->SetPosition(TransformPose::Lerp(t->GetPosition(), q, lerp));
    t->SetRotation(TransformPose::Blend(t->GetRotation(), TransformPose::LookRotation(look - q), lerp));
}

// Takes the direction from a short chord: the first tenth of the segment starting at the point or,
// for the last point, the final tenth of the segment before it. A node not in the list, or a list
// under two points, gives the identity rotation.
glm::quat CameraPath::GetControlPointSplineRotation(const engine::Node* controlPoint) const {
    const int n = static_cast<int>(controlPoints.size());
    const auto it = std::find(controlPoints.begin(), controlPoints.end(), controlPoint);
    if (n < 2 || it == controlPoints.end()) return glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    const int i = static_cast<int>(it - controlPoints.begin());
    if (i == n - 1) return TransformPose::LookRotation(GetSplinePosition(i, 1.0f, 0.0f) - GetSplinePosition(i, 0.9f, 0.0f));
    return TransformPose::LookRotation(GetSplinePosition(i, 0.1f, 0.0f) - GetSplinePosition(i, 0.0f, 0.0f));
}

// Covers a share of the remaining way per call, 0.1 at a deltaTime of 0.02, so the target trails
// the curve point.
void CameraPath::UpdatePosition() { GetSplineTransform(EaseAlpha(), target, 5.0f * engine::Time::deltaTime); }

void CameraPath::LateUpdate() {
    const float eased = EaseAlpha();
    // Only a change of the eased value claims the target; the weight of 1 below makes it jump to
    // the new path instead of gliding over from the old one.
    if (eased != oldAlphaValue && enabledSplineController != this) {
        if (enabledSplineController) enabledSplineController->active = false;
        enabledSplineController = this;
        active = true;
        GetSplineTransform(eased, target, 1.0f);
    }
    oldAlphaValue = eased;
    if (active) UpdatePosition();
}

} // namespace ostrane::toolbox::camerasystem
