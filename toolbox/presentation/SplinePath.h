#pragma once
// ---------------------------------------------------------------------------
// SplinePath: a Path sampled along a Catmull-Rom curve through its child
// nodes (world positions, in child order). Ready with more than 2 children;
// when a child moves, is added or removed, the samples are rebuilt and the
// version goes up. Debug line drawing of normals and tangents is an editor
// aid; the flags and lengths are kept for scene data.
// ---------------------------------------------------------------------------
#include <memory>
#include <vector>

#include "toolbox/presentation/CatmullRom.h"
#include "toolbox/presentation/Path.h"

namespace ostrane::toolbox::procgenutility {

class SplinePath : public Path {
public:
    static constexpr int MIN_RESOLUTION = 2;

    bool closedLoop = false;
    int resolution = 6;
    bool drawNormal = false, drawTangent = false;
    float normalExtrusion = 1.0f, tangentExtrusion = 1.0f;
    std::unique_ptr<CatmullRom> spline;
    std::vector<engine::Node*> controlPoints;
    std::vector<glm::vec3> lastPositions;
    std::vector<CatmullRom::CatmullRomPoint> catmulPoints;

    bool ready() override;
    int pointCount() override;
    glm::vec3 GetPoint(int index) override;
    glm::vec3 GetNormal(int index) override;
    glm::vec3 GetTangent(int index) override;
    // Collects the children when they changed, samples the curve and counts
    // a new version.
    void Rebuild();

    void Start() override { Rebuild(); }
    void Update() override;

private:
    bool ChildrenChanged() const;
    void Sample();
};

} // namespace ostrane::toolbox::procgenutility
