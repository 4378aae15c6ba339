#pragma once
// ---------------------------------------------------------------------------
// SkinnedMeshRenderer: a MeshRenderer that also carries a skeleton: its bone
// nodes in order and a root bone. Bone lists can be read and rebound (a
// second mesh bound to the first one's skeleton); vertices are not skinned,
// the mesh is drawn at the renderer's node like any MeshRenderer.
// ---------------------------------------------------------------------------
#include <vector>

#include "engine/render/MeshRenderer.h"

namespace engine {

class SkinnedMeshRenderer : public MeshRenderer {
public:
    std::vector<Node*> bones;    // scene: paths of the bone nodes, in bone order
    Node* rootBone = nullptr;
};

} // namespace engine
