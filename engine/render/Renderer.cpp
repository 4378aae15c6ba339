/*
 * Builds a sorted draw list for each active camera and decides when a frame reaches the backend.
 * CollectDrawItems joins the static batches with the renderers outside them. Render either draws
 * at once through BeginFrame and DrawView or, with skipUnchangedFrames set, only collects;
 * EndFrame then asks UnchangedFrame whether to draw at all. Render must therefore run before
 * EndFrame in a frame. Each renderer also remembers the one that was current before it.
 */
#include "engine/render/Renderer.h"

#include <algorithm>
#include <utility>

#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/render/Camera.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/StaticBatcher.h"

namespace engine {

Renderer::Renderer() : previous(current) { current = this; }

Renderer::~Renderer() {
    // Destroying renderers in reverse order of creation hands current back step by step; one that
    // is not current leaves it alone.
    if (current == this) current = previous;
}

std::vector<Renderer::DrawItem> Renderer::CollectDrawItems(Camera& camera) {
    std::vector<DrawItem> items;
    const glm::mat4 view = camera.ViewMatrix();
    // Must come before both loops: the first draws the batches and the second skips their members,
    // so a renderer is drawn through its batch or by itself, not both.
    StaticBatcher::Refresh();
    auto shade = [&camera](DrawItem& item, const Material& material) {
        if (camera.replacementShader) {
            // A replacement shader brings its own default queue too, so the material's queue no
            // longer affects the order.
            item.shader = *camera.replacementShader;
            item.queue = Material::DefaultQueue(item.shader);
        } else {
            item.shader = material.shader;
            item.queue = material.RenderQueue();
        }
    };
    for (const StaticBatcher::Batch& b : StaticBatcher::Batches()) {
        // The range test keeps the shift count valid. Layer 3 with mask 8 gives 8 >> 3 = 1 and is
        // drawn.
        if (b.layer < 0 || b.layer >= 32 || !((camera.cullingMask >> b.layer) & 1u)) continue;
        DrawItem item;
        item.renderer = b.first;
        item.mesh = b.mesh.get();
        item.material = b.material.get();
        shade(item, *b.material);
        // Batch vertices are already in world space, so item.model stays the identity and the view
        // matrix alone gives the depth. The camera looks along negative z: a centre at z = -5 has
        // depth 5.
        item.depth = -(view * glm::vec4(b.mesh->BoundsCenter(), 1.0f)).z;
        items.push_back(item);
    }
    for (MeshRenderer* r : MeshRenderer::AllRenderers()) {
        if (!r->IsActiveAndEnabled() || !r->material) continue;
        if (StaticBatcher::IsBatched(r)) continue;
        const int layer = r->node->layer;
        if (layer < 0 || layer >= 32 || !((camera.cullingMask >> layer) & 1u)) continue;
        // Asked for after the cheaper tests, as it may have to mix blend shapes into a private
        // copy.
        const Mesh* mesh = r->RenderMesh();
        if (!mesh || mesh->Empty()) continue;
        DrawItem item;
        item.renderer = r;
        item.mesh = mesh;
        item.material = r->material.get();
        shade(item, *r->material);
        item.model = r->node->LocalToWorldMatrix();
        item.depth = -(view * item.model * glm::vec4(mesh->BoundsCenter(), 1.0f)).z;
        items.push_back(item);
    }
    std::stable_sort(items.begin(), items.end(), [](const DrawItem& a, const DrawItem& b) {
        if (a.queue != b.queue) return a.queue < b.queue;
        // The queues are equal here, so testing a's is enough. Far items go first when
        // transparent, so nearer ones blend over them; the stable sort keeps ties in collection
        // order.
        if (a.queue >= Material::kTransparentQueue) return a.depth > b.depth;
        return a.depth < b.depth;
    });
    return items;
}

void Renderer::Render() {
    // Cleared ahead of the early returns, so LastViews does not show an older frame's lists.
    views.clear();
    if (skipFrames) return;
    if (skipUnchangedFrames) {
        // Whether this frame is drawn at all is known only once the GUI has
        // run: collect now, draw in EndFrame.
        deferredDraw = true;
        if (!WantsViews()) return;
        for (Camera* c : Camera::AllCameras())
            if (c->IsActiveAndEnabled()) views.push_back({c, CollectDrawItems(*c)});
        std::stable_sort(views.begin(), views.end(),
                         [](const View& a, const View& b) { return a.camera->depth < b.camera->depth; });
        return;
    }
    BeginFrame();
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

bool Renderer::UnchangedFrame() {
    std::uint64_t signature = 1469598103934665603ull;
    auto mix = [&signature](std::uint64_t v) { signature = (signature ^ v) * 1099511628211ull; };
    for (const View& v : views) {
        if (!v.items.empty()) {
            // Forgetting the signature as well makes the first frame after the 3D view empties
            // count as changed.
            unchangedRun = 0;
            lastSignature = 0;
            return false;   // a 3D view is drawn anew every frame
        }
        mix(reinterpret_cast<std::uintptr_t>(v.camera));
    }
    mix(static_cast<std::uint64_t>(views.size()));
    // Width fills the upper 32 bits and height the lower, so 1280 x 720 and 720 x 1280 differ.
    mix(static_cast<std::uint64_t>(Width()) << 32 | static_cast<std::uint32_t>(Height()));
    mix(overlaySignature ? overlaySignature() : 0);
    // A requested screenshot forces a draw, because FinishFrame, where it is taken, is not reached
    // on a skipped frame.
    const bool same = signature == lastSignature && pendingScreenshot.empty();
    lastSignature = signature;
    // The counter grows only on unchanged frames: with refreshEvery at 30, 29 in a row are skipped
    // and the 30th is drawn, which restarts the count.
    if (!same || ++unchangedRun >= refreshEvery) {
        unchangedRun = 0;
        return false;
    }
    return true;
}

void Renderer::EndFrame() {
    if (skipFrames) return;
    if (deferredDraw) {
        deferredDraw = false;
        if (UnchangedFrame()) {
            ++skippedFrames;
            return;
        }
        BeginFrame();
        if (views.empty()) DrawWithoutCamera();
        for (const View& v : views) DrawView(v);
    }
    FinishFrame();
}

std::uint32_t Renderer::Upload(Texture&) { return 0; }

int Renderer::AddOverlay(Overlay overlay) {
    // Ids only count up, so an old id cannot remove a later overlay.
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
