#pragma once
// ---------------------------------------------------------------------------
// Mesh: triangles with normals, texture coordinates and named blend shapes,
// kept on the CPU; the renderer uploads them when the revision changes.
//
// Orientation: a triangle (a, b, c) faces the side that cross(b - a, c - a)
// points to; seen from that side its corners run clockwise on the screen.
// Procedural builders make every triangle face outwards and give unit
// normals pointing away from the shape's centre.
//
// Blend shapes hold per-vertex offsets; a renderer mixes them in with
// weights 0-100 (see MeshRenderer::SetBlendShapeWeight).
// ---------------------------------------------------------------------------
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

namespace engine {

class Mesh {
public:
    enum class Axis : int { X = 0, Y = 1, Z = 2 };

    struct BlendShape {
        std::string name;
        std::vector<glm::vec3> deltaVertices;   // one per vertex, at weight 100
        std::vector<glm::vec3> deltaNormals;    // empty, or one per vertex
    };

    Mesh();
    Mesh(const Mesh& other);              // a copy is a new mesh for the GPU
    Mesh& operator=(const Mesh& other);
    ~Mesh();

    // --- Geometry --------------------------------------------------------
    std::string name;
    std::vector<glm::vec3> vertices;
    std::vector<glm::vec3> normals;       // one per vertex (or empty: RecalculateNormals)
    std::vector<glm::vec2> uv;            // one per vertex (or empty: all zero)
    std::vector<std::uint32_t> triangles; // three vertex indices per triangle
    std::vector<BlendShape> blendShapes;

    std::size_t VertexCount() const { return vertices.size(); }
    std::size_t TriangleCount() const { return triangles.size() / 3; }
    bool Empty() const { return vertices.empty() || triangles.size() < 3; }

    // Call after editing the arrays: recomputes the bounds and has the
    // renderer upload the mesh again.
    void MarkChanged();
    // Smooth normals from the triangles (area weighted), then MarkChanged.
    void RecalculateNormals();
    // True when every index is in range, the arrays fit the vertex count and
    // every blend shape has one offset per vertex.
    bool IsValid() const;

    glm::vec3 boundsMin{0.0f};            // axis-aligned bounds in mesh space (MarkChanged)
    glm::vec3 boundsMax{0.0f};
    glm::vec3 BoundsCenter() const { return (boundsMin + boundsMax) * 0.5f; }

    // --- Blend shapes ------------------------------------------------------
    // -1 when there is no shape of that name.
    int GetBlendShapeIndex(std::string_view shapeName) const;
    // False (and nothing added, one log line) when the offsets do not fit
    // the vertex count.
    bool AddBlendShape(std::string shapeName, std::vector<glm::vec3> deltaVertices,
                       std::vector<glm::vec3> deltaNormals = {});
    // Vertices and normals with the shapes mixed in: weights[i] belongs to
    // shape i, 0-100 (clamped); missing weights count as 0.
    void ApplyBlendShapes(const std::vector<float>& weights, std::vector<glm::vec3>& outVertices,
                          std::vector<glm::vec3>& outNormals) const;

    // --- Procedural builders (centred on the origin) ------------------------
    static std::shared_ptr<Mesh> Box(const glm::vec3& size = glm::vec3(1.0f));
    // A box whose edges and corners are rounded with radius (clamped to half
    // the smallest side); segments per quarter circle.
    static std::shared_ptr<Mesh> RoundedBox(const glm::vec3& size = glm::vec3(1.0f), float radius = 0.1f,
                                            int segments = 4);
    // height is the whole length including both caps (at least 2 * radius).
    static std::shared_ptr<Mesh> Capsule(float radius = 0.5f, float height = 2.0f, Axis axis = Axis::Y,
                                         int segments = 24);
    static std::shared_ptr<Mesh> Cylinder(float radius = 0.5f, float height = 2.0f, Axis axis = Axis::Y,
                                          int segments = 24);
    static std::shared_ptr<Mesh> Sphere(float radius = 0.5f, int segments = 24, int rings = 16);
    // In the x-z plane, facing up (+y); subdivisions per side.
    static std::shared_ptr<Mesh> Plane(const glm::vec2& size = glm::vec2(10.0f), int subdivisions = 1);
    // In the x-y plane, facing -z (towards a camera looking along +z).
    static std::shared_ptr<Mesh> Quad(const glm::vec2& size = glm::vec2(1.0f));

    // --- Renderer bookkeeping ------------------------------------------------
    std::uint64_t Id() const { return id; }
    std::uint64_t revision = 1;
    bool gpuResident = false;             // set by the renderer once uploaded
    // Ids of uploaded meshes destroyed since the last call (the renderer
    // frees their buffers).
    static std::vector<std::uint64_t> TakeReleased();
    // Meshes alive now (leak checks: what a scene made goes with it).
    static long LiveCount();

private:
    std::uint64_t id;
};

using MeshPtr = std::shared_ptr<Mesh>;

} // namespace engine
