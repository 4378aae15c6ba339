#pragma once
// ---------------------------------------------------------------------------
// PoseMath: world poses of scene nodes, computed by walking the parent chain
// with quaternions instead of 4x4 matrices. The physics step reads and writes
// the pose of every body each step, so this is its hot path; the results
// agree with Node::GetPosition / GetRotation / SetPosition / SetRotation.
// Internal to engine/physics.
// ---------------------------------------------------------------------------
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

class Node;

class PoseMath {
public:
    struct Pose {
        glm::vec3 position{0.0f};
        glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    };

    static Pose WorldPose(const Node& node);
    // Sets the node's local pose so that its world pose becomes `world`.
    static void SetWorldPose(Node& node, const Pose& world);
    static glm::vec3 LossyScale(const Node& node);
    static int Depth(const Node& node);   // 0 for a root

    // p applied after q: the pose of a frame given in q's space.
    static Pose Compose(const Pose& q, const Pose& p);
    static Pose Inverse(const Pose& p);
    // True when the two poses differ by more than float noise of a pose
    // recomputed through a parent chain (about 20 micrometres / radians).
    static bool Differ(const Pose& a, const Pose& b);
};

} // namespace engine
