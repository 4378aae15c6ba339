/*
 * Builds, edits and deforms triangle meshes on the CPU and keeps the bookkeeping that ties them to
 * GPU buffers. The round and boxy builders feed vertices and index rows through Builder, which
 * fixes the winding, and end in Finish, which sets the bounds. An id identifies a mesh for its
 * whole life, while the revision rises when its contents are reported as changed. Destroying an
 * uploaded mesh queues its id until TakeReleased collects it.
 */
#include "engine/render/Mesh.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>

#include <glm/gtc/constants.hpp>

#include "engine/core/Log.h"

namespace engine {

namespace {

// Ids only count up from 1, so a buffer still filed under a destroyed mesh's id is not mistaken
// for a newer mesh's.
std::atomic<std::uint64_t> nextId{1};
std::mutex releasedMutex;
// Guarded by releasedMutex, since a mesh may die on one thread while another collects the list.
std::vector<std::uint64_t> released;

// Appends vertices and triangles; each triangle is turned to face the side
// its vertex normals point to, so the builders only list corners in order.
struct Builder {
    Mesh& mesh;

    // Returns the new vertex's index. The three arrays grow together, which keeps them the same
    // length as IsValid demands.
    std::uint32_t Vertex(const glm::vec3& p, const glm::vec3& n, const glm::vec2& t) {
        mesh.vertices.push_back(p);
        mesh.normals.push_back(n);
        mesh.uv.push_back(t);
        return static_cast<std::uint32_t>(mesh.vertices.size() - 1);
    }

    void Triangle(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
        const auto& v = mesh.vertices;
        // The cross product's length is twice the triangle's area, and its direction is the side
        // the triangle faces. The test below compares the squared length, so it drops anything
        // with a cross product shorter than about 1e-7.
        const glm::vec3 cross = glm::cross(v[b] - v[a], v[c] - v[a]);
        // Quads that close at a pole or a cap leave zero-area halves.
        if (glm::dot(cross, cross) < 1e-14f) return;
        const glm::vec3 facing = mesh.normals[a] + mesh.normals[b] + mesh.normals[c];
        // Swapping two corners reverses the facing. The vertex normals must therefore be final
        // before a triangle is added.
        if (glm::dot(cross, facing) < 0.0f) std::swap(b, c);
        mesh.triangles.insert(mesh.triangles.end(), {a, b, c});
    }

    // Corners in order around the quad (either direction).
    void Quad(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
        // Both halves share the diagonal a-c, so the corners must go round the quad; a crossed
        // order would make the halves overlap.
        Triangle(a, b, c);
        Triangle(a, c, d);
    }

    // Joins rows of equal length into a strip of quads.
    void Grid(std::uint32_t first, int rows, int columns) {
        for (int i = 0; i + 1 < rows; ++i)
            for (int j = 0; j + 1 < columns; ++j) {
                // Vertices are expected row after row from first. With 5 columns, row 1 and column
                // 2 give a = first + 7, and c, one row further, is first + 12.
                const std::uint32_t a = first + static_cast<std::uint32_t>(i * columns + j);
                const std::uint32_t c = a + static_cast<std::uint32_t>(columns);
                Quad(a, a + 1, c + 1, c);
            }
    }
};

// Turns a shape built along +y to the requested axis.
glm::vec3 ToAxis(const glm::vec3& p, Mesh::Axis axis) {
    // Both turns are pure rotations, not mirrorings: (0, 1, 0) becomes (1, 0, 0) for X and (0, 0,
    // 1) for Z. Triangles wound before the turn keep facing outwards.
    switch (axis) {
    case Mesh::Axis::X: return {p.y, -p.x, p.z};
    case Mesh::Axis::Z: return {p.x, -p.z, p.y};
    case Mesh::Axis::Y: break;
    }
    return p;
}

void TurnToAxis(Mesh& m, Mesh::Axis axis) {
    if (axis == Mesh::Axis::Y) return;
    for (auto& v : m.vertices) v = ToAxis(v, axis);
    for (auto& n : m.normals) n = ToAxis(n, axis);
}

// Must come last in a builder, after any turn to an axis, because MarkChanged takes the bounds
// from the vertices as they stand.
std::shared_ptr<Mesh> Finish(std::shared_ptr<Mesh> m, const char* name) {
    m->name = name;
    m->MarkChanged();
    return m;
}

} // namespace

std::atomic<long> liveMeshes{0};

Mesh::Mesh() : id(nextId++) { ++liveMeshes; }

// The revision and gpuResident are left at their defaults: the copy has a new id and nothing
// uploaded, so destroying it before an upload queues no release.
Mesh::Mesh(const Mesh& o)
    : name(o.name), vertices(o.vertices), normals(o.normals), uv(o.uv), triangles(o.triangles),
      blendShapes(o.blendShapes), boundsMin(o.boundsMin), boundsMax(o.boundsMax), id(nextId++) {
    ++liveMeshes;
}

Mesh& Mesh::operator=(const Mesh& o) {
    if (this == &o) return *this;
    name = o.name;
    vertices = o.vertices;
    normals = o.normals;
    uv = o.uv;
    triangles = o.triangles;
    blendShapes = o.blendShapes;
    boundsMin = o.boundsMin;
    boundsMax = o.boundsMax;
    // The id and gpuResident stay, as this is still the same mesh to the renderer. The revision is
    // raised rather than copied, because a copied number could equal the one already uploaded and
    // hide the change.
    ++revision;
    return *this;
}

long Mesh::LiveCount() { return liveMeshes.load(); }

Mesh::~Mesh() {
    --liveMeshes;
    // A mesh that was never uploaded has no buffers to free, so its id is not queued.
    if (!gpuResident) return;
    std::lock_guard<std::mutex> lock(releasedMutex);
    released.push_back(id);
}

std::vector<std::uint64_t> Mesh::TakeReleased() {
    std::lock_guard<std::mutex> lock(releasedMutex);
    std::vector<std::uint64_t> out;
    // The swap empties the shared list under the lock, so each queued id is handed out once.
    out.swap(released);
    return out;
}

void Mesh::MarkChanged() {
    ++revision;
    if (vertices.empty()) {
        boundsMin = boundsMax = glm::vec3(0.0f);
        return;
    }
    // Starting from a real vertex matters: starting from zero would stretch the bounds to the
    // origin for a mesh that lies away from it.
    boundsMin = boundsMax = vertices.front();
    for (const auto& v : vertices) {
        boundsMin = glm::min(boundsMin, v);
        boundsMax = glm::max(boundsMax, v);
    }
}

void Mesh::RecalculateNormals() {
    normals.assign(vertices.size(), glm::vec3(0.0f));
    // Written as t + 2 < size so that an empty array cannot underflow; one or two leftover indices
    // are ignored.
    for (std::size_t t = 0; t + 2 < triangles.size(); t += 3) {
        const std::uint32_t a = triangles[t], b = triangles[t + 1], c = triangles[t + 2];
        if (a >= vertices.size() || b >= vertices.size() || c >= vertices.size()) continue;
        // Left unnormalised on purpose of the weighting: a right triangle with legs 2 and 1 adds a
        // vector of length 2, one with legs 1 and 1 adds length 1. Vertices at the same position
        // but with different indices are not smoothed together.
        const glm::vec3 n = glm::cross(vertices[b] - vertices[a], vertices[c] - vertices[a]);
        normals[a] += n;
        normals[b] += n;
        normals[c] += n;
    }
    for (auto& n : normals) {
        const float len = glm::length(n);
        // Vertices used by no triangle, or whose contributions cancel out, get +y instead of a
        // division by zero.
        n = len > 1e-12f ? n / len : glm::vec3(0.0f, 1.0f, 0.0f);
    }
    MarkChanged();
}

// Empty normals and uv pass, as does an entirely empty mesh. Blend shape positions have no such
// exception: they must match the vertex count.
bool Mesh::IsValid() const {
    const std::size_t n = vertices.size();
    if (!normals.empty() && normals.size() != n) return false;
    if (!uv.empty() && uv.size() != n) return false;
    if (triangles.size() % 3 != 0) return false;
    for (auto i : triangles)
        if (i >= n) return false;
    for (const auto& s : blendShapes) {
        if (s.deltaVertices.size() != n) return false;
        if (!s.deltaNormals.empty() && s.deltaNormals.size() != n) return false;
    }
    return true;
}

// With duplicate names the first shape wins.
int Mesh::GetBlendShapeIndex(std::string_view shapeName) const {
    for (std::size_t i = 0; i < blendShapes.size(); ++i)
        if (blendShapes[i].name == shapeName) return static_cast<int>(i);
    return -1;
}

bool Mesh::AddBlendShape(std::string shapeName, std::vector<glm::vec3> deltaVertices,
                         std::vector<glm::vec3> deltaNormals) {
    if (deltaVertices.size() != vertices.size() || (!deltaNormals.empty() && deltaNormals.size() != vertices.size())) {
        Log::Warning("Mesh \"" + name + "\": blend shape \"" + shapeName + "\" does not fit the vertex count; skipped");
        return false;
    }
    blendShapes.push_back({std::move(shapeName), std::move(deltaVertices), std::move(deltaNormals)});
    // The base vertices have not moved, so the bounds stay valid and only the revision needs
    // raising.
    ++revision;
    return true;
}

void Mesh::ApplyBlendShapes(const std::vector<float>& weights, std::vector<glm::vec3>& outVertices,
                            std::vector<glm::vec3>& outNormals) const {
    outVertices = vertices;
    outNormals = normals;
    bool normalsMoved = false;
    // Surplus weights are ignored, so a weight list left from a mesh with more shapes does no
    // harm.
    const std::size_t count = std::min(weights.size(), blendShapes.size());
    for (std::size_t s = 0; s < count; ++s) {
        // Offsets add up on top of the base: weights 50 and 100 give base + 0.5 * first + 1.0 *
        // second.
        const float w = std::clamp(weights[s], 0.0f, 100.0f) / 100.0f;
        if (w == 0.0f) continue;
        const BlendShape& shape = blendShapes[s];
        const std::size_t n = std::min(shape.deltaVertices.size(), outVertices.size());
        for (std::size_t i = 0; i < n; ++i) outVertices[i] += shape.deltaVertices[i] * w;
        // A shape without normal offsets still moves the positions and leaves the normals as they
        // are.
        if (shape.deltaNormals.size() == outNormals.size() && !outNormals.empty()) {
            for (std::size_t i = 0; i < outNormals.size(); ++i) outNormals[i] += shape.deltaNormals[i] * w;
            normalsMoved = true;
        }
    }
    // Adding offsets changes the lengths, so the sums are brought back to unit length; normals no
    // shape touched are returned exactly as stored.
    if (normalsMoved)
        for (auto& n : outNormals) {
            const float len = glm::length(n);
            if (len > 1e-12f) n /= len;
        }
}

// --- Builders ---------------------------------------------------------------

std::shared_ptr<Mesh> Mesh::Box(const glm::vec3& size) {
    auto m = std::make_shared<Mesh>();
    Builder b{*m};
    const glm::vec3 h = glm::abs(size) * 0.5f;
    for (int a = 0; a < 3; ++a)
        for (float s : {1.0f, -1.0f}) {
            // The two axes spanning the face: for a = 0 these are 1 and 2. Each face has four
            // vertices of its own, 24 in all, so that the edges stay sharp.
            const int ub = (a + 1) % 3, uc = (a + 2) % 3;
            glm::vec3 n(0.0f);
            n[a] = s;
            std::uint32_t corner[4];
            const float cb[4] = {-1, 1, 1, -1}, cc[4] = {-1, -1, 1, 1};
            for (int k = 0; k < 4; ++k) {
                glm::vec3 p(0.0f);
                p[a] = s * h[a];
                p[ub] = cb[k] * h[ub];
                p[uc] = cc[k] * h[uc];
                corner[k] = b.Vertex(p, n, {(cb[k] + 1) * 0.5f, (cc[k] + 1) * 0.5f});
            }
            b.Quad(corner[0], corner[1], corner[2], corner[3]);
        }
    return Finish(m, "Box");
}

std::shared_ptr<Mesh> Mesh::RoundedBox(const glm::vec3& size, float radius, int segments) {
    const glm::vec3 h = glm::abs(size) * 0.5f;
    const float r = std::clamp(radius, 0.0f, std::min({h.x, h.y, h.z}));
    // Without a radius the normals below would be normalised from a zero vector, so a plain box is
    // built instead.
    if (r <= 1e-6f) {
        auto m = Box(size);
        m->name = "RoundedBox";
        return m;
    }
    segments = std::max(segments, 1);
    const glm::vec3 inner = h - glm::vec3(r);
    // Sample positions along one side: the flat middle in one step, the
    // rounded bands in even steps of angle.
    auto samples = [&](float half, float in) {
        std::vector<float> out;
        // The tangent spaces the samples evenly in angle from 0 to 45 degrees. With radius 0.1 and
        // 2 segments the offsets from the flat part are 0, 0.041 and 0.1; the neighbouring face
        // carries the curve on.
        for (int i = segments; i >= 0; --i)
            out.push_back(-(in + r * std::tan(glm::quarter_pi<float>() * i / segments)));
        for (int i = 0; i <= segments; ++i) {
            const float v = in + r * std::tan(glm::quarter_pi<float>() * i / segments);
            // When the radius takes up the whole half side, the flat middle vanishes and both
            // halves meet at 0; the repeated sample is dropped.
            if (std::fabs(v - out.back()) > 1e-7f) out.push_back(v);
        }
        // Pins the ends to the exact half size despite rounding, so that neighbouring faces meet
        // without a gap.
        out.front() = -half;
        out.back() = half;
        return out;
    };
    const std::vector<float> axisSamples[3] = {samples(h.x, inner.x), samples(h.y, inner.y), samples(h.z, inner.z)};

    auto m = std::make_shared<Mesh>();
    Builder b{*m};
    for (int a = 0; a < 3; ++a)
        for (float s : {1.0f, -1.0f}) {
            const int ub = (a + 1) % 3, uc = (a + 2) % 3;
            const auto& sb = axisSamples[ub];
            const auto& sc = axisSamples[uc];
            const auto first = static_cast<std::uint32_t>(m->vertices.size());
            for (float vc : sc)
                for (float vb : sb) {
                    glm::vec3 p(0.0f);
                    p[a] = s * h[a];
                    p[ub] = vb;
                    p[uc] = vc;
                    // The nearest point of the inner box is the centre of the rounding. On the
                    // flat part it differs from p only along the face axis, so the normal is
                    // straight; near edges and corners it tilts.
                    const glm::vec3 core = glm::clamp(p, -inner, inner);
                    const glm::vec3 n = glm::normalize(p - core);
                    b.Vertex(core + n * r, n, {(vb / h[ub] + 1) * 0.5f, (vc / h[uc] + 1) * 0.5f});
                }
            // Rows follow the outer loop over sc and columns the inner loop over sb; the counts
            // differ when the sides do.
            b.Grid(first, static_cast<int>(sc.size()), static_cast<int>(sb.size()));
        }
    return Finish(m, "RoundedBox");
}

std::shared_ptr<Mesh> Mesh::Sphere(float radius, int segments, int rings) {
    segments = std::max(segments, 3);
    rings = std::max(rings, 2);
    auto m = std::make_shared<Mesh>();
    Builder b{*m};
    for (int i = 0; i <= rings; ++i) {
        const float theta = glm::pi<float>() * i / rings;
        // The last column repeats the first position with u = 1, so the texture does not run
        // backwards across the seam. 24 segments and 16 rings give 17 * 25 = 425 vertices.
        for (int j = 0; j <= segments; ++j) {
            const float phi = glm::two_pi<float>() * j / segments;
            const glm::vec3 n(std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi));
            b.Vertex(n * radius, n, {static_cast<float>(j) / segments, 1.0f - static_cast<float>(i) / rings});
        }
    }
    b.Grid(0, rings + 1, segments + 1);
    return Finish(m, "Sphere");
}

std::shared_ptr<Mesh> Mesh::Capsule(float radius, float height, Axis axis, int segments) {
    segments = std::max(segments, 4);
    radius = std::max(radius, 0.0f);
    // Half the straight part: radius 0.5 and height 2 give 0.5. A height under twice the radius
    // gives 0, and the capsule becomes a sphere.
    const float half = std::max(height * 0.5f - radius, 0.0f);
    const float total = 2.0f * (half + radius);
    const int k = std::max(2, segments / 4);   // rows per cap
    auto m = std::make_shared<Mesh>();
    Builder b{*m};
    int rows = 0;
    // Each cap ends on an equator row of its own; the quads between the two
    // equators are the straight part.
    for (int cap = 0; cap < 2; ++cap) {
        const float offset = cap == 0 ? half : -half;
        for (int i = 0; i <= k; ++i, ++rows) {
            // Cap 0 runs from the top pole to the equator (0 to 90 degrees), cap 1 from the
            // equator to the bottom pole (90 to 180).
            const float theta = glm::half_pi<float>() * (cap + static_cast<float>(i) / k);
            for (int j = 0; j <= segments; ++j) {
                const float phi = glm::two_pi<float>() * j / segments;
                const glm::vec3 n(std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi));
                const glm::vec3 p = n * radius + glm::vec3(0.0f, offset, 0.0f);
                // Taken from the height rather than the row number, so the texture is spread
                // evenly along the axis.
                const float v = total > 0.0f ? p.y / total + 0.5f : 0.5f;
                b.Vertex(p, n, {static_cast<float>(j) / segments, v});
            }
        }
    }
    b.Grid(0, rows, segments + 1);
    TurnToAxis(*m, axis);
    return Finish(m, "Capsule");
}

std::shared_ptr<Mesh> Mesh::Cylinder(float radius, float height, Axis axis, int segments) {
    segments = std::max(segments, 3);
    const float hh = std::fabs(height) * 0.5f;
    auto m = std::make_shared<Mesh>();
    Builder b{*m};
    for (int row = 0; row < 2; ++row)
        for (int j = 0; j <= segments; ++j) {
            const float phi = glm::two_pi<float>() * j / segments;
            const glm::vec3 n(std::cos(phi), 0.0f, std::sin(phi));
            b.Vertex(n * radius + glm::vec3(0.0f, row == 0 ? hh : -hh, 0.0f), n,
                     {static_cast<float>(j) / segments, row == 0 ? 1.0f : 0.0f});
        }
    b.Grid(0, 2, segments + 1);
    // The caps repeat the rim positions, because their normals point along the axis and those of
    // the side point outwards.
    for (float s : {1.0f, -1.0f}) {
        const glm::vec3 n(0.0f, s, 0.0f);
        const std::uint32_t centre = b.Vertex({0.0f, s * hh, 0.0f}, n, {0.5f, 0.5f});
        // Relies on the ring being added directly after its centre.
        const std::uint32_t ring = centre + 1;
        for (int j = 0; j <= segments; ++j) {
            const float phi = glm::two_pi<float>() * j / segments;
            const float c = std::cos(phi), sn = std::sin(phi);
            b.Vertex({c * radius, s * hh, sn * radius}, n, {0.5f + 0.5f * c, 0.5f + 0.5f * sn});
        }
        for (int j = 0; j < segments; ++j)
            b.Triangle(centre, ring + static_cast<std::uint32_t>(j), ring + static_cast<std::uint32_t>(j + 1));
    }
    TurnToAxis(*m, axis);
    return Finish(m, "Cylinder");
}

std::shared_ptr<Mesh> Mesh::Plane(const glm::vec2& size, int subdivisions) {
    subdivisions = std::max(subdivisions, 1);
    auto m = std::make_shared<Mesh>();
    Builder b{*m};
    const glm::vec3 up(0.0f, 1.0f, 0.0f);
    for (int i = 0; i <= subdivisions; ++i)
        for (int j = 0; j <= subdivisions; ++j) {
            // size.y runs along z here: the default size of 10 gives corners at -5 and 5 on both
            // axes.
            const float u = static_cast<float>(j) / subdivisions, v = static_cast<float>(i) / subdivisions;
            b.Vertex({(u - 0.5f) * size.x, 0.0f, (v - 0.5f) * size.y}, up, {u, v});
        }
    b.Grid(0, subdivisions + 1, subdivisions + 1);
    return Finish(m, "Plane");
}

std::shared_ptr<Mesh> Mesh::Quad(const glm::vec2& size) {
    auto m = std::make_shared<Mesh>();
    const glm::vec2 h = size * 0.5f;
    m->vertices = {{-h.x, -h.y, 0.0f}, {h.x, -h.y, 0.0f}, {-h.x, h.y, 0.0f}, {h.x, h.y, 0.0f}};
    m->normals.assign(4, glm::vec3(0.0f, 0.0f, -1.0f));
    m->uv = {{0.0f, 0.0f}, {1.0f, 0.0f}, {0.0f, 1.0f}, {1.0f, 1.0f}};
    // Bypasses Builder, so the winding is set by hand: for 0, 2, 1 the edges +y and +x have the
    // cross product -z, matching the normals.
    m->triangles = {0, 2, 1, 2, 3, 1};
    return Finish(m, "Quad");
}

} // namespace engine
