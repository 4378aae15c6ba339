/*
 * Captures the transforms of a list of nodes and writes them back, matching entries to nodes
 * purely by position. The node list is cached, and poses fit only while its order stays the one
 * they were saved in. SetPose(int) writes one pose and makes it current; the blending methods
 * write a mix and leave the current index alone. Animate blends frame by frame and moves the index
 * only at its end.
 */
#include "toolbox/presentation/HierarchyPoses.h"

#include <algorithm>
#include <functional>

#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Time.h"

namespace ostrane::toolbox {

namespace {
constexpr const char* kWrongIndex = "Wrong index.";
}

void HierarchyPoses::HierarchyPose::SavePose(const std::vector<engine::Node*>& transforms) {
    if (transforms.empty()) {
        engine::Log::Warning("Cannot generate a pose from a null Transform vector.");
        return;
    }
    poses.clear();
    poses.reserve(transforms.size());
    for (engine::Node* n : transforms) poses.emplace_back(n, true);
}

std::vector<engine::Node*> HierarchyPoses::GetHierarchyTransform(engine::Node* root) {
    std::vector<engine::Node*> out;
    if (!root) {
        engine::Log::Warning("Cannot generate pose from a null root transform.");
        return out;
    }
    std::function<void(engine::Node*)> walk = [&](engine::Node* n) {
        out.push_back(n);
        for (const auto& c : n->Children()) walk(c.get());
    };
    walk(root);
    // The walk puts the root first, so dropping one entry leaves the descendants: a root with
    // children A and C, where A has child B, gives A, B, C.
    out.erase(out.begin());
    return out;
}

const std::vector<engine::Node*>& HierarchyPoses::hierarchyTransforms() {
    // A filled list is kept even when the tree or rootTransform changes; call ReloadRoot after
    // such a change. An empty one is built again at each call.
    if (m_hierarchyTransforms.empty()) m_hierarchyTransforms = GetHierarchyTransform(rootTransform);
    return m_hierarchyTransforms;
}

void HierarchyPoses::ReloadRoot() { m_hierarchyTransforms = GetHierarchyTransform(rootTransform); }

HierarchyPoses::HierarchyPose* HierarchyPoses::GetPose(int index) {
    return IsValidIndex(index) ? &poses[static_cast<std::size_t>(index)] : nullptr;
}

void HierarchyPoses::Apply(engine::Node& node, const TransformPose& pose) {
    node.localPosition = pose.position;
    node.localRotation = pose.rotation;
    node.localScale = pose.localScale;
}

void HierarchyPoses::SetPose(int index) {
    if (!IsValidIndex(index)) {
        engine::Log::Warning(kWrongIndex);
        return;
    }
    const auto& nodes = hierarchyTransforms();
    const auto& entries = poses[static_cast<std::size_t>(index)].poses;
    // A pose with fewer entries than the tree has nodes sets what it has.
    const std::size_t n = std::min(nodes.size(), entries.size());
    for (std::size_t i = 0; i < n; ++i) Apply(*nodes[i], entries[i]);
    m_currentPoseIndex = index;
}

void HierarchyPoses::SetLerpPose(int indexA, int indexB, float a) {
    if (!IsValidIndex(indexA) || !IsValidIndex(indexB)) {
        engine::Log::Warning(kWrongIndex);
        return;
    }
    m_alpha = std::clamp(a, 0.0f, 1.0f);
    const auto& nodes = hierarchyTransforms();
    const auto& A = poses[static_cast<std::size_t>(indexA)].poses;
    const auto& B = poses[static_cast<std::size_t>(indexB)].poses;
    // The shortest list sets the limit, and nodes beyond it keep their transforms.
    const std::size_t n = std::min({nodes.size(), A.size(), B.size()});
    for (std::size_t i = 0; i < n; ++i) {
        engine::Node& node = *nodes[i];
        node.localPosition = TransformPose::Lerp(A[i].position, B[i].position, m_alpha);
        node.localScale = TransformPose::Lerp(A[i].localScale, B[i].localScale, m_alpha);
        node.localRotation = TransformPose::Blend(A[i].rotation, B[i].rotation, m_alpha);
    }
}

void HierarchyPoses::SetPose(HierarchyPoses& t, float alphaAttach) {
    // Alpha 0 shows the pose at this component's index and 1 the one current in t.
    HierarchyPose* A = t.GetPose(m_currentPoseIndex);
    HierarchyPose* B = t.GetPose(t.m_currentPoseIndex);
    if (!A || !B) {
        engine::Log::Warning(kWrongIndex);
        return;
    }
    m_alpha = std::clamp(alphaAttach, 0.0f, 1.0f);
    const auto& nodes = hierarchyTransforms();
    const std::size_t n = std::min({nodes.size(), A->poses.size(), B->poses.size()});
    for (std::size_t i = 0; i < n; ++i) {
        engine::Node& node = *nodes[i];
        node.localPosition = TransformPose::Lerp(A->poses[i].position, B->poses[i].position, m_alpha);
        node.localScale = TransformPose::Lerp(A->poses[i].localScale, B->poses[i].localScale, m_alpha);
        node.localRotation = TransformPose::Blend(A->poses[i].rotation, B->poses[i].rotation, m_alpha);
    }
}

void HierarchyPoses::AnimatoToPose(int targetIndex) {
    // The current index must be valid too, because the animation blends away from that pose.
    if (!IsValidIndex(targetIndex) || !IsValidIndex(m_currentPoseIndex)) {
        engine::Log::Warning(kWrongIndex);
        return;
    }
    // Two animations would write the same nodes in turn, so the old one ends first. The new one
    // starts from the pose at m_currentPoseIndex, not from where the nodes stand.
    if (animation) StopSequence(animation);
    animation = StartSequence(Animate(targetIndex));
}

engine::Sequence HierarchyPoses::Animate(int targetIndex) {
    const int from = m_currentPoseIndex;
    float a = 0.0f;
    while (true) {
        // Read every frame, so a new duration takes effect midway; zero or less finishes in the
        // first step.
        const float duration = animationDuration;
        a = duration > 0.0f ? std::min(a + engine::Time::deltaTime / duration, 1.0f) : 1.0f;
        // Frame times that add up to the duration reach it despite rounding.
        if (a > 1.0f - 1e-5f) a = 1.0f;
        // Smooth step, slow at both ends: 0.25 becomes 0.15625, while 0.5 stays 0.5.
        const float s = a <= 0.0f ? 0.0f : a * a * (3.0f - 2.0f * a);
        SetLerpPose(from, targetIndex, s);
        if (a >= 1.0f) break;
        co_await engine::NextFrame();
    }
    // Even a blend done in its first step waits here, so the sequence cannot end within
    // StartSequence, whose returned id would then overwrite the 0 set below.
    co_await engine::NextFrame();
    m_currentPoseIndex = targetIndex;
    animation = 0;
}

void HierarchyPoses::CreatePose(const std::string& name) {
    HierarchyPose pose(name);
    pose.SavePose(hierarchyTransforms());
    poses.push_back(std::move(pose));
    // Writes back the values just captured, so the tree stays as it is while the new pose becomes
    // current.
    SetPose(poseCount() - 1);
}

void HierarchyPoses::UpdatePose(int index) {
    if (!IsValidIndex(index)) {
        engine::Log::Warning(kWrongIndex);
        return;
    }
    poses[static_cast<std::size_t>(index)].SavePose(hierarchyTransforms());
}

void HierarchyPoses::DeletePose(int index) {
    if (!IsValidIndex(index)) {
        engine::Log::Warning(kWrongIndex);
        return;
    }
    poses.erase(poses.begin() + index);
    // With no pose left, the nodes and the index stay as they were.
    if (poses.empty()) return;
    int show = m_currentPoseIndex;
    // Poses after the erased one move down by one: with 3 current, deleting 1 makes it 2, still
    // the same pose. Deleting the current pose shows the one before it, and for pose 0 the clamp
    // turns -1 into 0.
    if (show >= index) show -= 1;
    show = std::clamp(show, 0, poseCount() - 1);
    SetPose(show);
}

} // namespace ostrane::toolbox
