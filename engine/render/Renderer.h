#pragma once
// ---------------------------------------------------------------------------
// Renderer: the 3D view as a frame service. Render() (frame phase 6) draws
// every enabled camera on an active node in increasing depth order; each
// camera draws the enabled MeshRenderers of active nodes on the layers of
// its culling mask, in render-queue order: opaque queues front to back,
// queues from Material::kTransparentQueue on back to front (by the depth of
// the mesh's bounds centre).
//
// EndFrame() finishes the frame: it runs the overlay callbacks (the GUI
// draws there, after the GUI passes, with the GL context current and the
// frame's framebuffer bound), takes a requested screenshot, and presents.
//
// Two backends: GlRenderer (SDL2 window, OpenGL 3.3 core) and NullRenderer
// (headless: the same cameras and draw lists, nothing drawn). The renderer
// created last is Current(); Camera uses its size as the screen size.
// ---------------------------------------------------------------------------
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/FrameService.h"
#include "engine/render/Material.h"

namespace engine {

class Camera;
class Mesh;
class MeshRenderer;
class Texture;

class Renderer : public FrameService {
public:
    struct DrawItem {
        MeshRenderer* renderer = nullptr;
        const Mesh* mesh = nullptr;            // with the renderer's blend shapes applied
        const Material* material = nullptr;
        ShaderKind shader = ShaderKind::LitColor;   // the material's, or the camera's replacement
        int queue = 2000;
        glm::mat4 model{1.0f};                 // mesh to world
        float depth = 0.0f;                    // metres in front of the camera (bounds centre)
    };
    struct View {
        Camera* camera = nullptr;
        std::vector<DrawItem> items;           // in draw order
    };

    Renderer();
    ~Renderer() override;
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    static Renderer* Current() { return current; }

    // While set, frames are neither drawn nor presented (a minimised or
    // hidden window): Render builds no views and EndFrame does nothing.
    bool skipFrames = false;
    // A window run sets this: a frame with nothing in the 3D view whose
    // overlays (overlaySignature) are the same as the last presented
    // frame's is not drawn again - the window goes on showing it - so a
    // static menu screen costs next to nothing. Every refreshEvery-th such
    // frame is still drawn, for windows whose contents were lost.
    bool skipUnchangedFrames = false;
    static constexpr int refreshEvery = 30;
    // Fingerprint of what the overlays will draw this frame (the GUI sets it).
    std::function<std::uint64_t()> overlaySignature;
    int skippedFrames = 0;   // frames not drawn because nothing changed, since start

    // Drawable size in pixels.
    virtual int Width() const = 0;
    virtual int Height() const = 0;

    // --- Frame phases --------------------------------------------------------
    void Render() override;
    void EndFrame() override;

    // The cameras and draw lists of the last Render(), in draw order.
    const std::vector<View>& LastViews() const { return views; }
    // What one camera would draw now.
    static std::vector<DrawItem> CollectDrawItems(Camera& camera);

    // --- For the GUI layer -------------------------------------------------------
    // The GL texture name for a texture, uploading its pixels when their
    // revision changed; 0 headless or for a texture without pixels. Call it
    // in every frame the texture is drawn: names unused for a minute are
    // freed and handed out anew on the next call.
    virtual std::uint32_t Upload(Texture& texture);
    // Called in EndFrame with the drawable size; returns an id for removal.
    using Overlay = std::function<void(int width, int height)>;
    int AddOverlay(Overlay overlay);
    void RemoveOverlay(int id);

    // --- Frames to files ------------------------------------------------------------
    // Writes the last finished frame (3D view and overlays) as a PNG, top row
    // first. False, with one log line, when it cannot (headless, no frame
    // yet, unwritable file). Costs tens of milliseconds: never every frame.
    virtual bool Screenshot(const std::string& pngPath);
    // Takes the screenshot at the end of the current frame (scripts ask for
    // one in the middle of a frame).
    void RequestScreenshot(std::string pngPath) { pendingScreenshot = std::move(pngPath); }
    // The last finished frame as a texture (rows bottom first); nullptr
    // headless or before the first frame.
    virtual std::shared_ptr<Texture> ReadFrame() { return nullptr; }

protected:
    // False: Render() builds no draw lists this frame (LastViews stays empty).
    virtual bool WantsViews() const { return true; }
    virtual void BeginFrame() {}
    virtual void DrawView(const View& /*view*/) {}
    virtual void DrawWithoutCamera() {}
    // Overlays, screenshot, present.
    virtual void FinishFrame() = 0;
    void RunOverlays();
    std::string TakePendingScreenshot() { return std::exchange(pendingScreenshot, std::string()); }

private:
    bool UnchangedFrame();
    static inline Renderer* current = nullptr;
    std::uint64_t lastSignature = 0;
    int unchangedRun = 0;
    bool deferredDraw = false;   // this frame's views wait for EndFrame
    Renderer* previous = nullptr;
    std::vector<View> views;
    std::vector<std::pair<int, Overlay>> overlays;
    int nextOverlayId = 1;
    std::string pendingScreenshot;
};

} // namespace engine
