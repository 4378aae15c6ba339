#include "engine/render/Renderer.h"

#include <algorithm>
#include <utility>

#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/render/Camera.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"

namespace engine {

Renderer::Renderer() : previous(current) { current = this; }

Renderer::~Renderer() {
    if (current == this) current = previous;
}

std::vector<Renderer::DrawItem> Renderer::CollectDrawItems(Camera& camera) {
    std::vector<DrawItem> items;
    const glm::mat4 view = camera.ViewMatrix();
    for (MeshRenderer* r : MeshRenderer::AllRenderers()) {
        if (!r->IsActiveAndEnabled() || !r->material) continue;
        const int layer = r->node->layer;
        if (layer < 0 || layer >= 32 || !((camera.cullingMask >> layer) & 1u)) continue;
        const Mesh* mesh = r->RenderMesh();
        if (!mesh || mesh->Empty()) continue;
        DrawItem item;
        item.renderer = r;
        item.mesh = mesh;
        item.material = r->material.get();
        if (camera.replacementShader) {
            item.shader = *camera.replacementShader;
            item.queue = Material::DefaultQueue(item.shader);
        } else {
            item.shader = r->material->shader;
            item.queue = r->material->RenderQueue();
        }
        item.model = r->node->LocalToWorldMatrix();
        item.depth = -(view * item.model * glm::vec4(mesh->BoundsCenter(), 1.0f)).z;
        items.push_back(item);
    }
    std::stable_sort(items.begin(), items.end(), [](const DrawItem& a, const DrawItem& b) {
        if (a.queue != b.queue) return a.queue < b.queue;
        if (a.queue >= Material::kTransparentQueue) return a.depth > b.depth;
        return a.depth < b.depth;
    });
    return items;
}

void Renderer::Render() {
    BeginFrame();
    views.clear();
    if (!WantsViews()) return;
    std::vector<Camera*> cameras;
    for (Camera* c : Camera::AllCameras())
        if (c->IsActiveAndEnabled()) cameras.push_back(c);
    std::stable_sort(cameras.begin(), cameras.end(), [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
    if (cameras.empty()) DrawWithoutCamera();
    for (Camera* c : cameras) {
        views.push_back({c, CollectDrawItems(*c)});
        DrawView(views.back());
    }
}

void Renderer::EndFrame() { FinishFrame(); }

std::uint32_t Renderer::Upload(Texture&) { return 0; }

int Renderer::AddOverlay(Overlay overlay) {
    const int id = nextOverlayId++;
    overlays.emplace_back(id, std::move(overlay));
    return id;
}

void Renderer::RemoveOverlay(int id) {
    overlays.erase(std::remove_if(overlays.begin(), overlays.end(), [id](const auto& o) { return o.first == id; }),
                   overlays.end());
}

void Renderer::RunOverlays() {
    // A callback may remove itself; walk a copy.
    const auto list = overlays;
    for (const auto& o : list)
        if (o.second) o.second(Width(), Height());
}

bool Renderer::Screenshot(const std::string& pngPath) {
    Log::Error("Screenshot \"" + pngPath + "\" not taken: this renderer draws no pixels");
    return false;
}

} // namespace engine
