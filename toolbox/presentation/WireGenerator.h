#pragma once
// ---------------------------------------------------------------------------
// WireGenerator: sweeps a circle of `sides` vertices and `radius` along the
// Path on the same node into a tube mesh (p rings: p * sides vertices and
// 6 * sides * (p - 1) indices), in the node's local space. The mesh is
// rebuilt when the path's version changes; its arrays are refilled in
// place, so the mesh (and its GPU buffers) stay the same object. Without
// updateInRealtime the wire is built once, when the path is first ready.
// ---------------------------------------------------------------------------
#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/render/Mesh.h"

namespace ostrane::toolbox::procgenutility {

class Path;

class WireGenerator : public engine::Component {
public:
    int sides = 6;
    float radius = 0.05f;
    bool invertNormals = false;
    bool updateInRealtime = false;
    engine::MeshPtr mesh;
    std::vector<glm::vec3> vertices;
    std::vector<std::uint32_t> triangles;
    int verticesCount = -1;
    Path* m_path = nullptr;
    int lastPathVersion = -1;

    // Builds the shape and the mesh now.
    void Create();

    void Awake() override;
    void Update() override;

private:
    bool built = false;
    void Resize(int pointCount);
    void CreateShape();
    void CreateMesh();
};

} // namespace ostrane::toolbox::procgenutility
