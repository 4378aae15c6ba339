#pragma once
// MeshUtility: the blend shapes of a renderer's mesh as (name, index) pairs,
// in index order (empty without a renderer or a mesh).
#include <string>
#include <utility>
#include <vector>

#include "engine/render/MeshRenderer.h"

namespace ostrane::toolbox {

class MeshUtility {
public:
    static std::vector<std::pair<std::string, int>> BlendShapeList(const engine::MeshRenderer* renderer) {
        std::vector<std::pair<std::string, int>> list;
        if (!renderer) return list;
        for (int i = 0; i < renderer->BlendShapeCount(); ++i) list.emplace_back(renderer->GetBlendShapeName(i), i);
        return list;
    }
};

} // namespace ostrane::toolbox
