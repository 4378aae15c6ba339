/*
 * Rebuilds the whole sample list from the control points whenever points, resolution or loop mode
 * are set. Generate gives each segment two end tangents, then evaluates position and derivative at
 * evenly spaced parameters.
 */
#include "toolbox/presentation/CatmullRom.h"

#include <algorithm>

namespace ostrane::toolbox::procgenutility {

namespace {
glm::vec3 NormalisedOrZero(const glm::vec3& v) {
    const float len = glm::length(v);
    // Coincident points can give a zero derivative, and a vertical tangent a zero cross product;
    // both yield a zero vector instead of a division by zero.
    return len > 0.00001f ? v / len : glm::vec3(0.0f);
}
} // namespace

CatmullRom::CatmullRom(std::vector<glm::vec3> points, int res, bool closed)
    : resolution(res), closedLoop(closed), controlPoints(std::move(points)) {
    Generate();
}

void CatmullRom::Update(const std::vector<glm::vec3>& points) {
    controlPoints = points;
    Generate();
}

void CatmullRom::Update(int newResolution, bool newClosedLoop) {
    resolution = newResolution;
    closedLoop = newClosedLoop;
    Generate();
}

void CatmullRom::Generate() {
    const int n = static_cast<int>(controlPoints.size());
    // At least two samples, because the last segment divides by res - 1.
    const int res = std::max(2, resolution);
    const int segments = n < 2 ? 0 : (closedLoop ? n : n - 1);
    splinePoints.assign(static_cast<std::size_t>(segments * res), CatmullRomPoint{});
    // Wraps indices around the loop; with no points there are no segments, so the modulo by n is
    // not reached.
    auto P = [&](int i) { return controlPoints[static_cast<std::size_t>(((i % n) + n) % n)]; };
    for (int i = 0; i < segments; ++i) {
        const glm::vec3 p0 = P(i);
        const glm::vec3 p1 = (closedLoop && i == n - 1) ? P(0) : P(i + 1);
        glm::vec3 m0;
        // Inner tangents span both neighbours; the ends of an open curve have one neighbour and
        // use the segment's own chord.
        if (i == 0) m0 = closedLoop ? p1 - P(n - 1) : p1 - p0;
        else m0 = p1 - P(i - 1);
        glm::vec3 m1 = (!closedLoop && i >= n - 2) ? p1 - p0 : P(i + 2) - p0;
        m0 *= 0.5f;
        m1 *= 0.5f;
        const bool lastSegment = i == segments - 1;
        // With res 5 a segment samples 0, 0.2 to 0.8 and leaves its end to the next one's first
        // sample; the last samples 0, 0.25 to 1, so joints are not doubled.
        const float step = lastSegment ? 1.0f / static_cast<float>(res - 1) : 1.0f / static_cast<float>(res);
        for (int j = 0; j < res; ++j) {
            const float t = (lastSegment && j == res - 1) ? 1.0f : j * step;
            const float t2 = t * t, t3 = t2 * t;
            const glm::vec3 position = (2 * t3 - 3 * t2 + 1) * p0 + (t3 - 2 * t2 + t) * m0 + (-2 * t3 + 3 * t2) * p1 +
                                       (t3 - t2) * m1;
            const glm::vec3 derivative = (6 * t2 - 6 * t) * p0 + (3 * t2 - 4 * t + 1) * m0 + (-6 * t2 + 6 * t) * p1 +
                                         (3 * t2 - 2 * t) * m1;
            CatmullRomPoint& s = splinePoints[static_cast<std::size_t>(i * res + j)];
            s.position = position;
            s.tangent = NormalisedOrZero(derivative);
            s.normal = NormalisedOrZero(glm::cross(s.tangent, glm::vec3(0, 1, 0))) * 0.5f;
        }
    }
}

} // namespace ostrane::toolbox::procgenutility
