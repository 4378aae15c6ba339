#pragma once
// ---------------------------------------------------------------------------
// GlRenderer: draws into a framebuffer of its own the size of the window's
// drawable area, then copies it to the window when the frame ends. Keeping
// the frame in its own framebuffer lets Screenshot() and ReadFrame() read
// the last finished frame at any time.
//
// Shading: one program for every shader kind; lit kinds add the ambient
// term and up to Light::kMaxLights directional lights (Lambert). Front
// faces run clockwise on the screen (see Mesh); back faces are culled except
// for Sky, which is seen from inside.
// ---------------------------------------------------------------------------
#include <memory>

#include "engine/render/Renderer.h"

namespace engine {

class Window;

class GlRenderer : public Renderer {
public:
    // nullptr (and one log line) when the shaders cannot be built.
    static std::unique_ptr<GlRenderer> Create(Window& window);
    ~GlRenderer() override;

    int Width() const override;
    int Height() const override;

    std::uint32_t Upload(Texture& texture) override;
    bool Screenshot(const std::string& pngPath) override;
    std::shared_ptr<Texture> ReadFrame() override;

    // Counters of the last frame, for benchmarks and tests.
    int lastDrawCalls = 0;
    int lastTriangles = 0;
    // Mesh uploads so far that (re)allocated buffer storage, and those that
    // overwrote a mesh's storage in place (same vertex and index counts).
    std::uint64_t MeshStorageAllocations() const;
    std::uint64_t MeshInPlaceUploads() const;

protected:
    void BeginFrame() override;
    void DrawView(const View& view) override;
    void DrawWithoutCamera() override;
    void FinishFrame() override;

private:
    struct Impl;
    explicit GlRenderer(Window& window);
    Window& window;
    std::unique_ptr<Impl> impl;
};

} // namespace engine
