/*
 * Converts poses between a node's parent space and world space, combines and inverts rigid poses,
 * and tells a real change from rounding. WorldPose walks from the node up to its root;
 * SetWorldPose undoes the same steps from the root down. Ancestor scale affects positions but is
 * kept out of rotations.
 */
#include "engine/physics/PoseMath.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Node.h"

namespace engine {

namespace {
constexpr int kMaxDepth = 256;
constexpr float kPositionNoise = 2e-5f;   // metres
constexpr float kRotationNoise = 2e-5f;   // quaternion component

// A zero axis gives 0 instead of infinity: scale (2, 0, 4) becomes (0.5, 0, 0.25), so a flattened
// axis puts the local coordinate at 0.
glm::vec3 SafeInverse(const glm::vec3& s) {
    return {s.x != 0.0f ? 1.0f / s.x : 0.0f, s.y != 0.0f ? 1.0f / s.y : 0.0f, s.z != 0.0f ? 1.0f / s.z : 0.0f};
}
} // namespace

PoseMath::Pose PoseMath::WorldPose(const Node& node) {
    Pose out{node.localPosition, node.localRotation};
    for (const Node* a = node.Parent(); a; a = a->Parent()) {
        // Scale, then rotation, then offset: local x = 1 under an unrotated parent at x = 3 with
        // scale 2 gives 3 + 2 * 1 = 5.
        out.position = a->localPosition + a->localRotation * (a->localScale * out.position);
        out.rotation = a->localRotation * out.rotation;
    }
    out.rotation = glm::normalize(out.rotation);
    return out;
}

void PoseMath::SetWorldPose(Node& node, const Pose& world) {
    const Node* chain[kMaxDepth];
    int n = 0;
    for (const Node* a = node.Parent(); a && n < kMaxDepth; a = a->Parent()) chain[n++] = a;
    glm::vec3 p = world.position;
    glm::quat parentRotation(1.0f, 0.0f, 0.0f, 0.0f);
    for (int i = n - 1; i >= 0; --i) {
        const Node* a = chain[i];
        // WorldPose's step reversed: world x = 5 under that parent gives (5 - 3) / 2 = 1.
        p = SafeInverse(a->localScale) * (glm::conjugate(a->localRotation) * (p - a->localPosition));
        parentRotation = parentRotation * a->localRotation;
    }
    node.localPosition = p;
    // World rotation is parent * local, hence the conjugate on the left. A conjugate is an inverse
    // for unit quaternions only, so the product is normalized first.
    node.localRotation = glm::normalize(glm::conjugate(glm::normalize(parentRotation)) * world.rotation);
}

glm::vec3 PoseMath::LossyScale(const Node& node) {
    glm::vec3 s = node.localScale;
    for (const Node* a = node.Parent(); a; a = a->Parent()) s *= a->localScale;
    return s;
}

int PoseMath::Depth(const Node& node) {
    int d = 0;
    for (const Node* a = node.Parent(); a; a = a->Parent()) ++d;
    return d;
}

PoseMath::Pose PoseMath::Compose(const Pose& q, const Pose& p) {
    return {q.position + q.rotation * p.position, glm::normalize(q.rotation * p.rotation)};
}

PoseMath::Pose PoseMath::Inverse(const Pose& p) {
    const glm::quat inv = glm::conjugate(p.rotation);
    return {inv * -p.position, inv};
}

bool PoseMath::Differ(const Pose& a, const Pose& b) {
    const glm::vec3 d = glm::abs(a.position - b.position);
    if (d.x > kPositionNoise || d.y > kPositionNoise || d.z > kPositionNoise) return true;
    // q and -q are the same rotation.
    const glm::vec4 qa(a.rotation.x, a.rotation.y, a.rotation.z, a.rotation.w);
    const glm::vec4 qb(b.rotation.x, b.rotation.y, b.rotation.z, b.rotation.w);
    const glm::vec4 minus = glm::abs(qa - qb), plus = glm::abs(qa + qb);
    const float dm = std::max(std::max(minus.x, minus.y), std::max(minus.z, minus.w));
    const float dp = std::max(std::max(plus.x, plus.y), std::max(plus.z, plus.w));
    return std::min(dm, dp) > kRotationNoise;
}

} // namespace engine
