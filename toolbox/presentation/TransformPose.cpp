/*
 * Does the arithmetic of rigid poses: composing them, taking one relative to another, blending
 * two, and turning the step between them into body velocities. The node versions read world
 * position and rotation and then use the same formulas. Results of composing, comparing and
 * blending come from the two-value constructor, so their localScale is 1 whatever the inputs had.
 */
#include "toolbox/presentation/TransformPose.h"

#include <cmath>
#include <limits>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/Node.h"
#include "engine/physics/Rigidbody.h"

namespace ostrane {

TransformPose::TransformPose(const engine::Node* transform, bool local) {
    if (!transform) return;
    position = local ? transform->localPosition : transform->GetPosition();
    rotation = local ? transform->localRotation : transform->GetRotation();
    localScale = transform->localScale;
}

void TransformPose::Transform(const engine::Node& source, engine::Node& target) const {
    // Read once before the target is written, so both steps use the same rotation even when source
    // and target are one node.
    const glm::quat r = source.GetRotation();
    target.SetRotation(r * rotation);
    target.SetPosition(source.GetPosition() + r * position);
}

TransformPose operator*(const TransformPose& a, const TransformPose& b) {
    return TransformPose(a.position + a.rotation * b.position, a.rotation * b.rotation);
}

TransformPose operator*(const engine::Node& a, const TransformPose& b) {
    return TransformPose(a.GetPosition(), a.GetRotation()) * b;
}

TransformPose TransformPose::FromToPose(const TransformPose& from, const TransformPose& to) {
    // Inverts the composition: from * result gives back the position and rotation of to. Example:
    // from at (1, 0, 0) turned 90 degrees about y and to at (1, 0, 2) differ by (0, 0, 2), which
    // from sees as (-2, 0, 0).
    const glm::quat inv = glm::inverse(from.rotation);
    return TransformPose(inv * (to.position - from.position), inv * to.rotation);
}

TransformPose TransformPose::FromToPose(const engine::Node& from, const engine::Node& to) {
    return FromToPose(TransformPose(&from, false), TransformPose(&to, false));
}

TransformPose TransformPose::Lerp(const TransformPose& a, const TransformPose& b, float t) {
    return TransformPose(Lerp(a.position, b.position, t), Blend(a.rotation, b.rotation, t));
}

bool TransformPose::ApproximatelyZero(float a) {
    // The absolute term lets an exact 0 pass: with the relative term alone the tolerance would be
    // 0 and the strict comparison would fail.
    const float tolerance = std::max(1e-6f * std::fabs(a), std::numeric_limits<float>::denorm_min() * 8.0f);
    return std::fabs(a) < tolerance;
}

void TransformPose::SetRigidbodyVelocity(engine::Rigidbody& rigidbody, const glm::vec3& from, const glm::vec3& to,
                                         float duration) {
    const glm::vec3 d = to - from;
    // The negated test also catches a NaN duration, and returning here keeps a zero duration out
    // of the division.
    if (ApproximatelyZero(glm::dot(d, d)) || !(duration > 0.0f)) {
        rigidbody.SetVelocity(glm::vec3(0.0f));
        return;
    }
    rigidbody.SetVelocity(d / duration);
}

void TransformPose::SetRigidbodyAngularVelocity(engine::Rigidbody& rigidbody, const glm::quat& from,
                                                const glm::quat& to, float duration, bool /*overrideMaxAngularVelocity*/) {
    const glm::quat d = glm::normalize(to * glm::inverse(from));
    // acos gives 0 to 180 degrees, doubled 0 to 360; the clamp keeps a w rounded past 1 from
    // giving NaN. The loop below then picks the short way: w = -0.7071 gives 270, then -90.
    float angle = glm::degrees(2.0f * std::acos(std::clamp(d.w, -1.0f, 1.0f)));
    const float s = std::sqrt(std::max(0.0f, 1.0f - d.w * d.w));
    // Without a rotation s is 0 and there is no axis; the NaN axis fails the finite test below,
    // which stops the spin.
    const glm::vec3 axis = s > 0.0f ? glm::vec3(d.x, d.y, d.z) / s : glm::vec3(NAN);
    while (angle > 180.0f) angle -= 360.0f;
    const bool finite = std::isfinite(axis.x) && std::isfinite(axis.y) && std::isfinite(axis.z);
    if (ApproximatelyZero(angle) || !finite || !(duration > 0.0f)) {
        rigidbody.SetAngularVelocity(glm::vec3(0.0f));
        return;
    }
    const float w = angle * (glm::pi<float>() / 180.0f) / duration;
    rigidbody.SetAngularVelocity(axis * w);
}

void TransformPose::LerpTransform(engine::Node& transform, const glm::vec3& position, const glm::quat& rotation,
                                  float t) {
    transform.SetPosition(Lerp(transform.GetPosition(), position, t));
    transform.SetRotation(Blend(transform.GetRotation(), rotation, t));
}

glm::vec3 TransformPose::TransformPoint(const glm::vec3& point, const glm::vec3& position, const glm::quat& rotation,
                                        const glm::vec3& localScale) {
    return position + rotation * (point * localScale);
}

glm::vec3 TransformPose::InverseTransformPoint(const glm::vec3& point, const glm::vec3& position,
                                               const glm::quat& rotation, const glm::vec3& localScale) {
    // Undoes TransformPoint: turn back first, then divide by the scale.
    return (glm::inverse(rotation) * (point - position)) / localScale;
}

glm::vec3 TransformPose::Lerp(const glm::vec3& a, const glm::vec3& b, float t) {
    return a + (b - a) * std::clamp(t, 0.0f, 1.0f);
}

glm::quat TransformPose::Blend(glm::quat a, glm::quat b, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    // q and -q are the same rotation, so flipping b changes only the arc that is taken.
    if (glm::dot(a, b) < 0.0f) b = -b;
    const glm::quat q = a * (1.0f - t) + b * t;
    const float len = glm::length(q);
    return len > 0.0f ? q / len : glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
}

glm::quat TransformPose::Slerp(const glm::quat& a, const glm::quat& b, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    glm::quat bb = glm::dot(a, b) < 0.0f ? -b : b;
    return glm::normalize(glm::slerp(a, bb, t));
}

glm::quat TransformPose::LookRotation(const glm::vec3& forward, const glm::vec3& up) {
    const float len = glm::length(forward);
    if (!(len > 1e-6f)) return glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    const glm::vec3 f = forward / len;
    glm::vec3 r = glm::cross(up, f);
    if (glm::dot(r, r) < 1e-12f) {   // looking along up: any right axis perpendicular to f
        // The helper axis is x unless f lies close to x, so the product cannot vanish. For f = (0,
        // 1, 0) the first cross gives (0, 0, 1) and the second r = (1, 0, 0).
        r = glm::cross(std::fabs(f.x) < 0.9f ? glm::vec3(1, 0, 0) : glm::vec3(0, 0, 1), f);
        r = glm::cross(f, r);
    }
    r = glm::normalize(r);
    const glm::vec3 u = glm::cross(f, r);
    return glm::normalize(glm::quat_cast(glm::mat3(r, u, f)));
}

bool TransformPose::Changed(const TransformPose& last, const glm::vec3& position, const glm::quat& rotation) {
    const glm::vec3 d = position - last.position;
    // Compares squares, so a move counts from about 1e-5 units. The dot product below is the
    // cosine of half the angle: 0.999999 corresponds to a turn of about 0.16 degrees.
    if (glm::dot(d, d) >= 9.9999994e-11f) return true;
    return glm::dot(last.rotation, rotation) <= 0.999999f;
}

} // namespace ostrane
