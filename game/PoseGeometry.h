#pragma once
// ---------------------------------------------------------------------------
// PoseGeometry: the small vector and rotation vocabulary the pose model, the
// hands step and the camera blends are written in.
//
// World axes: up (0, 1, 0), forward (0, 0, 1), right (1, 0, 0). The
// passenger faces forward with its right side on +x, so a negative angle
// about Left() tilts something up towards forward: negative spine angles
// bend the trunk forward. Angles are degrees; R(a, v) * R(b, w) applies the
// right-hand rotation first.
// ---------------------------------------------------------------------------
#include <algorithm>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

class PoseGeometry {
public:
    PoseGeometry() = delete;

    // --- World axes --------------------------------------------------------
    static constexpr glm::vec3 Up() { return {0.0f, 1.0f, 0.0f}; }
    static constexpr glm::vec3 Down() { return {0.0f, -1.0f, 0.0f}; }
    static constexpr glm::vec3 Forward() { return {0.0f, 0.0f, 1.0f}; }
    static constexpr glm::vec3 Right() { return {1.0f, 0.0f, 0.0f}; }
    static constexpr glm::vec3 Left() { return {-1.0f, 0.0f, 0.0f}; }

    // --- Numbers -------------------------------------------------------------
    static float Clamp01(float x) { return std::min(std::max(x, 0.0f), 1.0f); }
    // a + (b - a) * t with t clamped to [0, 1]; per component for vectors.
    static float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
    static glm::vec3 Lerp(const glm::vec3& a, const glm::vec3& b, float t) { return a + (b - a) * Clamp01(t); }

    // --- Rotations -----------------------------------------------------------
    // degrees about axis (need not be unit length; a zero axis gives identity).
    static glm::quat R(float degrees, const glm::vec3& axis);
    // The normalised P + (Q - P) * t along the shorter arc (Q negated when
    // the 4-component dot product is negative), t clamped to [0, 1].
    static glm::quat Blend(const glm::quat& p, const glm::quat& q, float t);
    // Unsigned angle in degrees between two vectors; 0 when either is zero.
    static float Angle(const glm::vec3& a, const glm::vec3& b);
};
