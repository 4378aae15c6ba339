#pragma once
// ---------------------------------------------------------------------------
// TransformPose: a value of position, rotation and scale with composition,
// relative poses, interpolation and helpers that drive rigid bodies towards
// a pose. Rotations compose as R * Q (Q applied first); Lerp clamps its
// factor to [0, 1]; Blend is the normalised quaternion interpolation along
// the shorter arc with a clamped factor.
// ---------------------------------------------------------------------------
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {
class Node;
class Rigidbody;
} // namespace engine

namespace ostrane {

class TransformPose {
public:
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 localScale{1.0f};

    TransformPose() = default;
    TransformPose(const glm::vec3& position, const glm::quat& rotation) : position(position), rotation(rotation) {}
    // The node's local (local = true) or world position and rotation, and
    // always its local scale; a missing node gives the default pose.
    TransformPose(const engine::Node* transform, bool local);

    glm::vec3 forward() const { return rotation * glm::vec3(0, 0, 1); }
    glm::vec3 right() const { return rotation * glm::vec3(1, 0, 0); }
    glm::vec3 up() const { return rotation * glm::vec3(0, 1, 0); }

    // Sets target's world pose to this pose taken relative to source.
    void Transform(const engine::Node& source, engine::Node& target) const;

    // The pose of `to` seen from `from` (nodes: world values).
    static TransformPose FromToPose(const TransformPose& from, const TransformPose& to);
    static TransformPose FromToPose(const engine::Node& from, const engine::Node& to);
    static TransformPose Lerp(const TransformPose& a, const TransformPose& b, float t);

    // Velocity (to - from) / duration, zero for a move of (almost) nothing.
    static void SetRigidbodyVelocity(engine::Rigidbody& rigidbody, const glm::vec3& from, const glm::vec3& to,
                                     float duration);
    // Angular velocity that turns `from` into `to` in `duration`, the short
    // way round. The engine's bodies have no angular speed cap, so
    // overrideMaxAngularVelocity has nothing to raise.
    static void SetRigidbodyAngularVelocity(engine::Rigidbody& rigidbody, const glm::quat& from, const glm::quat& to,
                                            float duration, bool overrideMaxAngularVelocity);
    static void LerpTransform(engine::Node& transform, const glm::vec3& position, const glm::quat& rotation, float t);

    static glm::vec3 TransformPoint(const glm::vec3& point, const glm::vec3& position, const glm::quat& rotation,
                                    const glm::vec3& localScale);
    static glm::vec3 InverseTransformPoint(const glm::vec3& point, const glm::vec3& position, const glm::quat& rotation,
                                           const glm::vec3& localScale);

    // --- Shared helpers of the pose and path tools --------------------------
    static glm::vec3 Lerp(const glm::vec3& a, const glm::vec3& b, float t);
    static glm::quat Blend(glm::quat a, glm::quat b, float t);   // normalised, shorter arc
    static glm::quat Slerp(const glm::quat& a, const glm::quat& b, float t);
    // The rotation whose forward (+z) looks along `forward` with `up` as up;
    // identity for a zero direction.
    static glm::quat LookRotation(const glm::vec3& forward, const glm::vec3& up = glm::vec3(0, 1, 0));
    // True when a is 0 within float tolerance (relative 1e-6, absolute
    // eight times the smallest positive float).
    static bool ApproximatelyZero(float a);
    // Whether a node moved or turned noticeably since `last`.
    static bool Changed(const TransformPose& last, const glm::vec3& position, const glm::quat& rotation);
};

TransformPose operator*(const TransformPose& a, const TransformPose& b);
TransformPose operator*(const engine::Node& a, const TransformPose& b);

} // namespace ostrane
