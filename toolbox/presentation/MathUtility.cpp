/*
 * Stateless helpers for angles, node axes and easing. Angles are in degrees, and cosines are
 * clamped before acos because rounding can push them just past 1, which would give NaN.
 */
#include "toolbox/presentation/MathUtility.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Node.h"

namespace ostrane::toolbox {

// From (1,0,0) to (0,1,0) with normal (0,0,1) the result is 90; swapping the two vectors gives
// -90.
float MathUtility::SignedAngle(glm::vec3 a, glm::vec3 b, glm::vec3 normal) {
    const float len = glm::length(a) * glm::length(b);
    if (len < 1e-15f) return 0.0f;
    const float c = std::clamp(glm::dot(a, b) / len, -1.0f, 1.0f);
    const float angle = glm::degrees(std::acos(c));
    return glm::dot(glm::cross(a, b), normal) < 0.0f ? -angle : angle;
}

glm::vec3 MathUtility::GetGlobalAxis(Axis axis) {
    switch (axis) {
    case Axis::forward: return {0, 0, 1};
    case Axis::right: return {1, 0, 0};
    case Axis::up: return {0, 1, 0};
    }
    return glm::vec3(0.0f);
}

glm::vec3 MathUtility::GetAxis(const engine::Node& n, Axis axis) {
    switch (axis) {
    case Axis::forward: return n.Forward();
    case Axis::right: return n.Right();
    case Axis::up: return n.Up();
    }
    return glm::vec3(0.0f);
}

// Each axis is paired with a fixed partner at a right angle to it; up takes the negative right
// axis.
glm::vec3 MathUtility::GetPerpendicularAxis(const engine::Node& n, Axis axis) {
    switch (axis) {
    case Axis::forward: return n.Up();
    case Axis::right: return n.Forward();
    case Axis::up: return -n.Right();
    }
    return glm::vec3(0.0f);
}

// Input is clamped to 0..1. At 0.25 smoothLimits gives about 0.146, exponential 0.0625 and
// inverseExponential 0.4375; parabolic peaks at 0.5 and falls back to 0 at 1.
float MathUtility::ConvertCurve(float value, CurveType type) {
    const float v = std::clamp(value, 0.0f, 1.0f);
    constexpr float pi = 3.14159265358979f;
    switch (type) {
    case CurveType::linear: return v;
    case CurveType::smoothLimits: return (1.0f - std::cos(pi * v)) / 2.0f;
    case CurveType::parabolic: return std::clamp(std::sin(pi * v), 0.0f, 1.0f);
    case CurveType::exponential: return v * v;
    case CurveType::inverseExponential: return 1.0f - (v - 1.0f) * (v - 1.0f);
    }
    return v;
}

// minAngle is the widest angle still accepted. A target at the observer's own position counts as
// seen, since it has no direction to normalise.
bool MathUtility::IsLooking(glm::vec3 pos, glm::vec3 forward, glm::vec3 target, float minAngle, float maxDistance) {
    const glm::vec3 to = target - pos;
    const float d = glm::length(to);
    if (d > maxDistance + 1e-5f) return false;
    if (d < 1e-15f) return true;
    const float c = std::clamp(glm::dot(glm::normalize(forward), to / d), -1.0f, 1.0f);
    return glm::degrees(std::acos(c)) <= minAngle + 1e-3f;
}

} // namespace ostrane::toolbox
