/*
 * Builds an open tube around a path: one ring of vertices per path point, joined to the next ring
 * by two triangles per side. Update decides whether a build is due and calls Create, which fills
 * the component's own arrays in CreateShape and then copies them to the shared mesh in CreateMesh.
 * That order matters, since CreateMesh takes the arrays as they are.
 */
#include "toolbox/presentation/WireGenerator.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/Node.h"
#include "engine/render/MeshRenderer.h"
#include "toolbox/presentation/Path.h"

namespace ostrane::toolbox::procgenutility {

void WireGenerator::Awake() {
    m_path = node->GetComponent<Path>();
    if (m_path) Resize(m_path->pointCount());
}

void WireGenerator::Resize(int pointCount) {
    const int p = std::max(0, pointCount), s = std::max(0, sides);
    vertices.resize(static_cast<std::size_t>(p * s));
    triangles.resize(static_cast<std::size_t>(p > 1 ? 6 * s * (p - 1) : 0));
    verticesCount = p * s;
}

void WireGenerator::Update() {
    if (!m_path) m_path = node->GetComponent<Path>();
    if (!m_path || !m_path->ready()) return;
    // The program always runs here: without updateInRealtime the wire is
    // built once and then kept.
    if (!updateInRealtime && built) return;
    // Only the path's version is compared, so a new radius or side count alone does not rebuild
    // the wire; calling Create applies it.
    if (m_path->version() == lastPathVersion && built) return;
    lastPathVersion = m_path->version();
    Create();
}

void WireGenerator::Create() {
    if (!m_path) m_path = node->GetComponent<Path>();
    if (!m_path) return;
    CreateShape();
    CreateMesh();
    // A direct call sets this too, so without updateInRealtime it takes the place of the single
    // build in Update.
    built = true;
}

void WireGenerator::CreateShape() {
    const int p = m_path->pointCount();
    // Both sizes are checked because the vertex count can stay the same while the indices change:
    // 4 points with 6 sides and 6 points with 4 sides both give 24 vertices, but 108 and 120
    // indices.
    if (p * std::max(0, sides) != verticesCount || triangles.size() != static_cast<std::size_t>(p > 1 ? 6 * sides * (p - 1) : 0))
        Resize(p);
    if (p < 3 || sides < 1) return;
    const glm::mat4 toLocal = node->WorldToLocalMatrix();
    const glm::quat inverseRotation = glm::inverse(node->GetRotation());
    const std::size_t S = static_cast<std::size_t>(sides);
    // One turn per side, shared by every ring.
    std::vector<float> angles(S);
    for (std::size_t s = 0; s < S; ++s) angles[s] = glm::radians(static_cast<float>(s) * 360.0f / static_cast<float>(sides));
    for (int k = 0; k < p; ++k) {
        // Points go through the full matrix, directions only through the inverse rotation. The
        // radius is therefore in local units and grows with the node's scale.
        const glm::vec3 c = glm::vec3(toLocal * glm::vec4(m_path->GetPoint(k), 1.0f));
        glm::vec3 a = inverseRotation * m_path->GetTangent(k);
        glm::vec3 r = inverseRotation * m_path->GetNormal(k);
        const float aLength = glm::length(a);
        a = aLength > 0.00001f ? a / aLength : glm::vec3(0, 0, 1);
        // The ring's radius is `radius` whatever the length of the path's
        // normals; a missing normal is replaced by any perpendicular.
        r -= a * glm::dot(r, a);
        float rLength = glm::length(r);
        if (!(rLength > 0.00001f)) {
            // Reached for a missing normal and for one parallel to the tangent. The y axis is used
            // unless the tangent is close to it, so the cross product keeps a usable length.
            r = glm::cross(a, std::fabs(a.y) < 0.9f ? glm::vec3(0, 1, 0) : glm::vec3(1, 0, 0));
            rLength = glm::length(r);
        }
        r /= rLength;
        for (std::size_t s = 0; s < S; ++s)
            vertices[static_cast<std::size_t>(k) * S + s] = c + glm::angleAxis(angles[s], a) * r * radius;
    }
    std::size_t t = 0;
    for (int k = 0; k + 1 < p; ++k)
        for (std::size_t s = 0; s < S; ++s) {
            const auto v = static_cast<std::uint32_t>(static_cast<std::size_t>(k) * S + s);
            // The modulo closes the ring. With 6 sides, s = 5 in the first ring gives v = 5, v2 =
            // 0, w = 11 and w2 = 6.
            const auto v2 = static_cast<std::uint32_t>(static_cast<std::size_t>(k) * S + (s + 1) % S);
            const auto w = static_cast<std::uint32_t>(v + S), w2 = static_cast<std::uint32_t>(v2 + S);
            if (invertNormals) {
                triangles[t++] = v; triangles[t++] = w; triangles[t++] = v2;
                triangles[t++] = w; triangles[t++] = w2; triangles[t++] = v2;
            } else {
                triangles[t++] = v; triangles[t++] = v2; triangles[t++] = w;
                triangles[t++] = w; triangles[t++] = v2; triangles[t++] = w2;
            }
        }
}

void WireGenerator::CreateMesh() {
    if (!mesh) {
        mesh = std::make_shared<engine::Mesh>();
        mesh->name = "Wire";
        auto* holder = node->GetComponent<engine::MeshRenderer>();
        if (!holder) holder = node->AddComponent<engine::MeshRenderer>();
        holder->mesh = mesh;
    }
    // CreateShape writes nothing for so short a path, so the arrays may hold old values and must
    // not be copied. Zero sides need no case here: Resize has already emptied both arrays.
    if (m_path->pointCount() < 3) {
        mesh->vertices.clear();
        mesh->triangles.clear();
        mesh->normals.clear();
        mesh->MarkChanged();
        return;
    }
    // Copy-assignment into vectors of the same size reuses their storage.
    mesh->vertices = vertices;
    mesh->triangles = triangles;
    mesh->uv.clear();
    mesh->RecalculateNormals();   // also recomputes the bounds
}

} // namespace ostrane::toolbox::procgenutility
