#pragma once
// ---------------------------------------------------------------------------
// Spline: a uniform Catmull-Rom curve through controlPoints, evaluated at
// constant speed: Initialize() samples every segment in stepsNum steps and
// keeps their running lengths, and GetSplinePosition(alpha) walks alpha of
// the total length. Nearest-point search refines a sampled parameter.
// ---------------------------------------------------------------------------
#include <vector>

#include <glm/glm.hpp>

namespace ostrane::toolbox {

class Spline {
public:
    struct SplineEntry {
        int segment = 0;
        float alpha = 0.0f;     // end parameter of the step in its segment
        float distance = 0.0f;  // running length up to the step's end
    };

    std::vector<glm::vec3> controlPoints;
    std::vector<SplineEntry> distanceSum;
    int stepsNum = 30;
    float totalDistance = 0.0f;

    void UpdateControlPoints(const std::vector<glm::vec3>& points);
    void Initialize();
    // The point at alpha (clamped to [0, 1]) of the length; (0, 0, 0) with
    // fewer than 2 points.
    glm::vec3 GetSplinePosition(float alpha) const;
    // The Catmull-Rom point of segment `index` at parameter alpha.
    glm::vec3 GetSplinePosition(int index, float alpha, float forwardOffset = 0.0f) const;
    // Beyond [0, 1] the curve mirrored through its end point.
    glm::vec3 GetSplinePositionUnclamped(float alpha) const;
    glm::vec3 GetNearestSplinePoint(const glm::vec3& point) const;
    float GetNearestSplinePointAlpha(const glm::vec3& point) const;
    float GetNearestSplineAlpha(const glm::vec3& point, float min, float max, int sampleNum) const;

    static glm::vec3 ReturnCatmullRom(float t, const glm::vec3& p0, const glm::vec3& p1, const glm::vec3& p2,
                                      const glm::vec3& p3);
    static glm::vec3 ComputePointOnCatmullRomCurve(float t, const glm::vec3& a, const glm::vec3& b, const glm::vec3& c,
                                                   const glm::vec3& d);
    // (1 - t)^2 p0 + 2 (1 - t) t p1 + t^2 p3; p2 is not used.
    static glm::vec3 CalculateQuadraticBezierPoint(float t, const glm::vec3& p0, const glm::vec3& p1,
                                                   const glm::vec3& p3, const glm::vec3& p2);
};

} // namespace ostrane::toolbox
