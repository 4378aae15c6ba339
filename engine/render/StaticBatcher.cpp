/*
 * Merges static, opaque meshes that look alike into one world-space mesh per look. Refresh gathers
 * the renderers that TakesPart admits and hashes their identity, mesh, look and transform; only
 * when the result differs from signature does Rebuild group them and fill batches and batched.
 * Clear, Forget and switching off empty both and zero the signature, so that a later Refresh
 * builds anew.
 */
#include "engine/render/StaticBatcher.h"

#include <cmath>
#include <cstring>
#include <type_traits>
#include <map>
#include <string>
#include <tuple>

#include "engine/core/Node.h"
#include "engine/render/MeshRenderer.h"

namespace engine {

namespace {

struct Hasher {
    std::uint64_t h = 1469598103934665603ull;
    // Multiplying after each xor makes the result depend on order, so the same values mixed in
    // another sequence give another hash.
    void Mix(std::uint64_t v) { h = (h ^ v) * 1099511628211ull; }
    // Any other integer (std::uintptr_t is 32 bits in the browser build).
    template <class T>
        requires std::is_integral_v<T>
    void Mix(T v) {
        // The plain std::uint64_t overload is preferred over this template, so the call does not
        // recurse.
        Mix(static_cast<std::uint64_t>(v));
    }
    // Hashes the bit pattern, since converting to an integer would make 0.25 and 0.5 both 0.
    void Mix(float f) {
        std::uint32_t bits = 0;
        std::memcpy(&bits, &f, sizeof bits);
        Mix(static_cast<std::uint64_t>(bits));
    }
    void Mix(const float* f, int n) {
        for (int i = 0; i < n; ++i) Mix(f[i]);
    }
};

// What makes two renderers' draws interchangeable, mirroring included (a
// mirrored node's triangles are turned around when merged).
using Look = std::tuple<int, int, int, float, float, float, float, const void*, float, float, float, float>;

// Needs a node and a material, which TakesPart has checked. Material values are compared rather
// than addresses, so separate materials with equal settings share a batch.
Look LookOf(const MeshRenderer& r) {
    const Material& m = *r.material;
    return {r.node->layer, static_cast<int>(m.shader), m.RenderQueue(), m.color.r, m.color.g, m.color.b, m.color.a,
            m.mainTexture.get(), m.mainTextureScale.x, m.mainTextureScale.y, m.mainTextureOffset.x,
            m.mainTextureOffset.y};
}

} // namespace

bool StaticBatcher::TakesPart(MeshRenderer& r) {
    if (!r.IsActiveAndEnabled() || !r.material || !r.mesh || !r.node) return false;
    if (!r.node->StaticInHierarchy()) return false;
    // Transparent items are sorted by depth one by one, and a merged mesh has only a single depth.
    if (r.material->RenderQueue() >= Material::kTransparentQueue) return false;
    const Mesh* drawn = r.RenderMesh();
    // RenderMesh returns a private copy while blend shapes are applied; such a renderer is left to
    // draw by itself.
    return drawn == r.mesh.get() && !drawn->Empty();
}

void StaticBatcher::Clear() {
    batches.clear();
    batched.clear();
    signature = 0;
    rebuilds = 0;
}

// Merged vertices are not removed singly, so losing one member drops all batches until the next
// Refresh. For a renderer in no batch nothing changes.
void StaticBatcher::Forget(const MeshRenderer* renderer) {
    if (!IsBatched(renderer)) return;
    batches.clear();
    batched.clear();
    signature = 0;
}

void StaticBatcher::Refresh() {
    if (!enabled) {
        // Once emptied, later calls while disabled have nothing left to do.
        if (!batches.empty() || signature != 0) {
            batches.clear();
            batched.clear();
            signature = 0;
        }
        return;
    }
    std::vector<MeshRenderer*> members;
    Hasher h;
    for (MeshRenderer* r : MeshRenderer::AllRenderers()) {
        if (!TakesPart(*r)) continue;
        members.push_back(r);
        h.Mix(r->Serial());
        h.Mix(r->mesh->Id());
        // Id notices a swapped mesh, revision an edit to the same one.
        h.Mix(r->mesh->revision);
        const Look look = LookOf(*r);
        h.Mix(static_cast<std::uint64_t>(std::get<0>(look)));
        h.Mix(static_cast<std::uint64_t>(std::get<1>(look)));
        h.Mix(static_cast<std::uint64_t>(std::get<2>(look)));
        h.Mix(reinterpret_cast<std::uintptr_t>(std::get<7>(look)));
        const Material& m = *r->material;
        h.Mix(&m.color.r, 4);
        h.Mix(&m.mainTextureScale.x, 2);
        h.Mix(&m.mainTextureOffset.x, 2);
        const glm::mat4 model = r->node->LocalToWorldMatrix();
        // The 16 floats of the matrix lie in a row, so moving a static node changes the hash and
        // leads to a rebuild.
        h.Mix(&model[0][0], 16);
    }
    h.Mix(static_cast<std::uint64_t>(members.size()));
    if (h.h == signature) return;
    signature = h.h;
    Rebuild(members);
}

void StaticBatcher::Rebuild(const std::vector<MeshRenderer*>& members) {
    ++rebuilds;
    batches.clear();
    batched.clear();
    std::map<Look, std::vector<MeshRenderer*>> groups;
    for (MeshRenderer* r : members) groups[LookOf(*r)].push_back(r);
    for (auto& [look, group] : groups) {
        // A lone renderer gains nothing from merging; it stays out of batched and is drawn
        // individually.
        if (group.size() < 2) continue;
        auto mesh = std::make_shared<Mesh>();
        mesh->name = "Static batch (" + std::to_string(group.size()) + ")";
        for (MeshRenderer* r : group) {
            const Mesh& src = *r->mesh;
            const glm::mat4 model = r->node->LocalToWorldMatrix();
            const glm::mat3 linear(model);
            const float det = glm::determinant(linear);
            // The inverse transpose keeps normals perpendicular under uneven scale: scaling x by 2
            // turns (1, 1, 0) into (0.5, 1, 0). A nearly flat transform has no usable inverse and
            // falls back to the plain matrix.
            const glm::mat3 normalMatrix = std::fabs(det) > 1e-12f ? glm::transpose(glm::inverse(linear)) : linear;
            // Offset for this member's indices: after a first mesh of 24 vertices, index 3 of the
            // second becomes 27.
            const auto base = static_cast<std::uint32_t>(mesh->vertices.size());
            const std::size_t n = src.vertices.size();
            for (std::size_t i = 0; i < n; ++i) {
                mesh->vertices.push_back(glm::vec3(model * glm::vec4(src.vertices[i], 1.0f)));
                // Missing normals and UVs get defaults, so the arrays stay as long as vertices.
                const glm::vec3 nrm = i < src.normals.size() ? src.normals[i] : glm::vec3(0.0f, 1.0f, 0.0f);
                mesh->normals.push_back(normalMatrix * nrm);
                mesh->uv.push_back(i < src.uv.size() ? src.uv[i] : glm::vec2(0.0f));
            }
            // Indices past the vertices are dropped, as the renderer does.
            for (std::size_t t = 0; t + 2 < src.triangles.size(); t += 3) {
                const std::uint32_t a = src.triangles[t], b = src.triangles[t + 1], c = src.triangles[t + 2];
                if (a >= n || b >= n || c >= n) continue;
                // A mirrored transform reverses the winding, so two corners are swapped back: with
                // base 100, triangle 0, 1, 2 becomes 100, 102, 101.
                if (det < 0.0f) mesh->triangles.insert(mesh->triangles.end(), {base + a, base + c, base + b});
                else mesh->triangles.insert(mesh->triangles.end(), {base + a, base + b, base + c});
            }
            batched.insert(r);
        }
        mesh->MarkChanged();
        Batch b;
        b.mesh = std::move(mesh);
        // The batch owns a copy of the first member's material; a change to a setting in Look
        // alters the signature and brings a new copy.
        b.material = std::make_shared<Material>(*group.front()->material);
        b.layer = std::get<0>(look);
        b.first = group.front();
        b.members = static_cast<int>(group.size());
        batches.push_back(std::move(b));
    }
}

} // namespace engine
