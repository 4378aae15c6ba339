#pragma once
// ---------------------------------------------------------------------------
// CatmullRom: samples a Catmull-Rom curve through control points as cubic
// Hermite segments, `resolution` samples per segment (the last segment ends
// exactly on its end point), with unit tangents and normals of length 0.5
// (tangent x world up). Closed loops add a segment back to the first point.
// ---------------------------------------------------------------------------
#include <vector>

#include <glm/glm.hpp>

namespace ostrane::toolbox::procgenutility {

class CatmullRom {
public:
    struct CatmullRomPoint {
        glm::vec3 position{0.0f};
        glm::vec3 tangent{0.0f};
        glm::vec3 normal{0.0f};
    };

    int resolution = 6;
    bool closedLoop = false;
    std::vector<glm::vec3> controlPoints;
    std::vector<CatmullRomPoint> splinePoints;

    CatmullRom(std::vector<glm::vec3> controlPoints, int resolution, bool closedLoop);
    void Update(const std::vector<glm::vec3>& points);
    void Update(int newResolution, bool newClosedLoop);
    const std::vector<CatmullRomPoint>& GetPoints() const { return splinePoints; }

private:
    void Generate();
};

} // namespace ostrane::toolbox::procgenutility
