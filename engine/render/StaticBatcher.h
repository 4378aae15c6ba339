#pragma once
// ---------------------------------------------------------------------------
// StaticBatcher: merges the meshes of static nodes (Node::StaticInHierarchy)
// that look the same - same layer, shader, queue, colour, texture and
// texture placement - into one world-space mesh each, so a cabin of repeated
// seats costs a handful of draw calls instead of hundreds.
//
// Renderer::CollectDrawItems calls Refresh() and then draws each batch as
// one item in place of its members. A renderer takes part when it is
// enabled on an active static node, has an opaque material (queue below
// Material::kTransparentQueue) and a mesh without blend shapes in use; a
// look shared by a single renderer stays unbatched.
//
// Refresh() fingerprints every taking-part renderer each call (serial,
// mesh id and revision, look, world matrix): any change - a renderer
// added, removed, switched off, recoloured, or a static node that moved
// after all - rebuilds the batches, so what is drawn is always what the
// individual renderers would draw. Anything that moves must simply not be
// marked static: a moving static node rebuilds every frame.
// ---------------------------------------------------------------------------
#include <cstdint>
#include <memory>
#include <unordered_set>
#include <vector>

#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

namespace engine {

class MeshRenderer;

class StaticBatcher {
public:
    struct Batch {
        MeshPtr mesh;                    // world space
        MaterialPtr material;            // a copy of the members' look
        int layer = 0;
        MeshRenderer* first = nullptr;   // a member, for names in draw lists
        int members = 0;
    };

    // Off: every renderer is drawn on its own (comparisons, benches).
    static inline bool enabled = true;

    // Brings the batches up to date with the renderers (cheap when nothing changed).
    static void Refresh();
    static const std::vector<Batch>& Batches() { return batches; }
    static bool IsBatched(const MeshRenderer* renderer) { return batched.count(renderer) != 0; }
    // Times the batches were built since start (or Clear).
    static int Rebuilds() { return rebuilds; }
    // Drops every batch and the fingerprint.
    static void Clear();
    // A member being destroyed: the batches go at once (their merged meshes
    // with them, so what a scene made leaves with the scene), and the next
    // Refresh builds anew.
    static void Forget(const MeshRenderer* renderer);

    // Whether a renderer may be merged now.
    static bool TakesPart(MeshRenderer& renderer);

private:
    static void Rebuild(const std::vector<MeshRenderer*>& members);
    static inline std::vector<Batch> batches;
    static inline std::unordered_set<const MeshRenderer*> batched;
    static inline std::uint64_t signature = 0;
    static inline int rebuilds = 0;
};

} // namespace engine
