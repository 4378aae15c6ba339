#pragma once
// ---------------------------------------------------------------------------
// CopyBones: binds a second skinned mesh to the skeleton of the one on its
// own node, on its first frame: each bone of the other mesh is replaced by
// the bone of the same name here, in the other mesh's order. At the first
// name this skeleton lacks it logs the name and stops, leaving that bone and
// every later one unbound, so a mismatched rig shows at once instead of
// being half-bound silently.
// ---------------------------------------------------------------------------
#include "engine/core/Component.h"

namespace engine {
class Node;
}

class CopyBones : public engine::Component {
public:
    engine::Node* other = nullptr;   // scene: the node carrying the second skinned mesh

    // The binding itself, also for tests; nothing happens when either node
    // lacks a SkinnedMeshRenderer (one log line).
    void Bind();

    void Start() override { Bind(); }
};
