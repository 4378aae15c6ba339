/*
 * Keeps sampled curve arrays in step with the node's children. Update compares the children with
 * the stored ones and calls Rebuild on a change; Rebuild raises the version, while pointCount
 * samples on first need without raising it. The point, normal and tangent getters read what the
 * last Sample left. Update does not watch resolution or closedLoop, so a change to them takes
 * effect at the next Rebuild.
 */
#include "toolbox/presentation/SplinePath.h"

#include "engine/core/Node.h"

namespace ostrane::toolbox::procgenutility {

bool SplinePath::ready() { return node && node->ChildCount() > 2; }

bool SplinePath::ChildrenChanged() const {
    if (controlPoints.size() != node->ChildCount()) return true;
    for (std::size_t i = 0; i < controlPoints.size(); ++i)
        if (controlPoints[i] != node->Child(i)) return true;
    return false;
}

void SplinePath::Sample() {
    // With fewer than 3 children the previous samples stay as they are.
    if (node->ChildCount() < 3) return;
    // Only live children are read: a destroyed one has left the child list
    // and is never dereferenced.
    if (ChildrenChanged()) {
        controlPoints.clear();
        for (const auto& c : node->Children()) controlPoints.push_back(c.get());
    }
    lastPositions.resize(controlPoints.size());
    for (std::size_t i = 0; i < controlPoints.size(); ++i) lastPositions[i] = controlPoints[i]->GetPosition();
    if (!spline) spline = std::make_unique<CatmullRom>(lastPositions, resolution, closedLoop);
    else spline->Update(lastPositions);
    // A resolution of 0 or 1 is raised to 2.
    spline->Update(resolution < 3 ? MIN_RESOLUTION : resolution, closedLoop);
    catmulPoints = spline->GetPoints();
    points.resize(catmulPoints.size());
    tangents.resize(catmulPoints.size());
    normals.resize(catmulPoints.size());
    for (std::size_t i = 0; i < catmulPoints.size(); ++i) {
        points[i] = catmulPoints[i].position;
        tangents[i] = catmulPoints[i].tangent;
        normals[i] = catmulPoints[i].normal;
    }
}

void SplinePath::Rebuild() {
    Sample();
    IncrementVersion();
}

void SplinePath::Update() {
    if (!ready()) return;
    // Must come before the loop below, which dereferences the stored child pointers.
    if (ChildrenChanged()) {
        Rebuild();
        return;
    }
    for (std::size_t i = 0; i < controlPoints.size(); ++i) {
        const glm::vec3 p = controlPoints[i]->GetPosition();
        const glm::vec3 d = p - lastPositions[i];
        // Compares squared lengths, so moves shorter than about 0.00001 are ignored; they still
        // add up, because lastPositions changes only in Sample.
        if (glm::dot(d, d) >= 9.9999994e-11f) {
            Rebuild();
            return;
        }
    }
}

int SplinePath::pointCount() {
    if (catmulPoints.empty() && ready()) Sample();
    return static_cast<int>(catmulPoints.size());
}

glm::vec3 SplinePath::GetPoint(int index) { return At(points, index); }
glm::vec3 SplinePath::GetNormal(int index) { return At(normals, index); }
glm::vec3 SplinePath::GetTangent(int index) { return At(tangents, index); }

} // namespace ostrane::toolbox::procgenutility
