#pragma once
// ---------------------------------------------------------------------------
// BezierPath: a cable between the nodes start and end: a cubic Bezier whose
// inner handles leave each end along its right axis (distanceMultiplier
// times the end distance), lowered along world up by a sag that is zero at
// the ends and gravityMultiplier * distanceFactor in the middle.
// distanceFactor grows from 0 at minGravityDistance to 1 at
// maxGravityDistance. The samples are rebuilt when an end moves or turns.
// ---------------------------------------------------------------------------
#include "toolbox/presentation/Path.h"
#include "toolbox/presentation/TransformPose.h"

namespace ostrane::toolbox::procgenutility {

class BezierPath : public Path {
public:
    static constexpr int TANGENT_CALCULATION_DISP = 1;

    engine::Node* start = nullptr;
    engine::Node* end = nullptr;
    float distanceMultiplier = 1.0f;
    int resolution = 6;
    float gravityMultiplier = 0.0f;
    bool m_debug = false;
    TransformPose lastStartPose, lastEndPose;
    float minGravityDistance = 0.0f;
    float maxGravityDistance = 0.5f;
    float distance = 0.0f;
    float distanceFactor = 0.0f;

    bool debug() const { return false; }   // debug drawing belongs to an editor
    bool ready() override { return start && end && !points.empty(); }
    int pointCount() override { return static_cast<int>(points.size()); }

    void SetMaxGravityDistance();
    static float BulgeEasing(float alpha);
    glm::vec3 CalculatePoint(int index) const;
    static glm::vec3 CalculateCubicBezierPoint(float t, const glm::vec3& p0, const glm::vec3& p1, const glm::vec3& p2,
                                               const glm::vec3& p3);
    // Distance, sag factor, samples, then a new version.
    void Recompute();

    void Start() override;
    void Update() override;

private:
    void UpdateDistance();
    void CalculatePoints();
};

} // namespace ostrane::toolbox::procgenutility
