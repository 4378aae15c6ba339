#pragma once
// ---------------------------------------------------------------------------
// HierarchyPoses: named poses of a whole node tree (every descendant of
// rootTransform, depth first, the root itself excluded), shown at once,
// blended, or animated with a smooth step over animationDuration seconds.
// ---------------------------------------------------------------------------
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "toolbox/presentation/TransformPose.h"

namespace ostrane::toolbox {

class HierarchyPoses : public engine::Component {
public:
    struct HierarchyPose {
        std::string name;
        std::vector<TransformPose> poses;   // one local pose per node, in tree order
        HierarchyPose() = default;
        explicit HierarchyPose(std::string name) : name(std::move(name)) {}
        // One local pose per node; an empty list keeps the old poses.
        void SavePose(const std::vector<engine::Node*>& transforms);
    };

    engine::Node* rootTransform = nullptr;
    float animationDuration = 1.0f;
    std::vector<HierarchyPose> poses;
    int m_currentPoseIndex = 0;
    std::vector<engine::Node*> m_hierarchyTransforms;

    const std::vector<engine::Node*>& hierarchyTransforms();
    int currentPoseIndex() const { return m_currentPoseIndex; }
    void currentPoseIndex(int index) { m_currentPoseIndex = index; }
    int poseCount() const { return static_cast<int>(poses.size()); }
    HierarchyPose* currectPose() { return GetPose(m_currentPoseIndex); }
    float alpha() const { return m_alpha; }

    HierarchyPose* GetPose(int index);
    bool IsValidIndex(int index) const { return index >= 0 && index < poseCount(); }
    void ReloadRoot();
    void SetPose(int index);
    // Blends this tree between t's pose at this component's index and t's
    // pose at t's own index.
    void SetPose(HierarchyPoses& t, float alphaAttach);
    void SetLerpPose(int indexA, int indexB, float alpha);
    void AnimatoToPose(int targetIndex);
    void CreatePose(const std::string& name);
    void UpdatePose(int index);
    void DeletePose(int index);

    static std::vector<engine::Node*> GetHierarchyTransform(engine::Node* root);

private:
    float m_alpha = 0.0f;
    engine::SequenceId animation = 0;
    engine::Sequence Animate(int targetIndex);
    static void Apply(engine::Node& node, const TransformPose& pose);
};

} // namespace ostrane::toolbox
