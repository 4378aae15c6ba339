#pragma once
// ---------------------------------------------------------------------------
// GuiDrawLists: the draw commands of a repaint pass turned into vertices,
// indices and draw calls (Dear ImGui draw lists), ready for the OpenGL
// backend. Building needs no GL: textures are named through a callback
// (the renderer's Upload in window mode), so the lists refer to nothing
// that a scene change at the end of the frame could free.
// ---------------------------------------------------------------------------
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/gui/DrawCommand.h"

namespace engine {

class GuiDrawLists {
public:
    // The id a texture is drawn with (a GL texture name); 0 leaves it out.
    using TextureName = std::function<std::uint64_t(Texture& texture)>;

    GuiDrawLists();
    ~GuiDrawLists();
    GuiDrawLists(const GuiDrawLists&) = delete;
    GuiDrawLists& operator=(const GuiDrawLists&) = delete;

    // Replaces the lists with `commands`, in their order, for a screen of
    // width x height GUI pixels.
    void Build(const std::vector<DrawCommand>& commands, const TextureName& textureName, float width, float height);

    int VertexCount() const;
    int IndexCount() const;
    int DrawCallCount() const;

    // The ImDrawData* of the last Build, for the GL backend (engine/gui .cpp only).
    void* DrawData();

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

} // namespace engine
