#pragma once
// ChangeRenderQueue: gives the material of the node's renderer another
// render queue when created.
#include "engine/core/Component.h"
#include "engine/core/Node.h"
#include "engine/render/MeshRenderer.h"

namespace ostrane::toolbox {

class ChangeRenderQueue : public engine::Component {
public:
    int renderQueue = 2450;
    void Awake() override {
        if (auto* r = node->GetComponent<engine::MeshRenderer>(); r && r->material) r->material->renderQueue = renderQueue;
    }
};

} // namespace ostrane::toolbox
