#pragma once
// ---------------------------------------------------------------------------
// GuiService: the GUI's part of a frame. GuiPasses (frame phase 7) runs the
// GUI::passesPerFrame passes; with a renderer attached it then turns the
// repaint's draw commands into draw lists (uploading the textures while
// they are surely alive) and the renderer's overlay draws them at the end
// of the frame, over the 3D view. Headless, nothing is drawn, and the draw
// commands stay readable through GUI::DrawCommands().
// ---------------------------------------------------------------------------
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/FrameService.h"
#include "engine/gui/DrawCommand.h"

namespace engine {

class GuiDrawLists;
class Renderer;
class ScriptedInput;

class GuiService : public FrameService {
public:
    GuiService();
    ~GuiService() override;
    GuiService(const GuiService&) = delete;
    GuiService& operator=(const GuiService&) = delete;

    void GuiPasses() override;

    // Draws the GUI over `renderer`'s frames. Needs a GlRenderer with its
    // context current; false (logged) for any other renderer or when the GL
    // backend cannot start.
    bool AttachRenderer(Renderer& renderer);
    void DetachRenderer();

    // Points the script's @Name at the centre of that element as drawn in
    // the last GUI pass.
    static void ConnectScript(ScriptedInput& script);

    // A fingerprint of what a list of draw commands shows: equal lists give
    // equal values (the renderer skips frames that would look the same).
    static std::uint64_t Signature(const std::vector<DrawCommand>& commands);

    // The draw lists of the last frame (window mode).
    const GuiDrawLists& LastDrawLists() const { return *lists; }

private:
    void DrawOverlay(int drawableWidth, int drawableHeight);

    Renderer* renderer = nullptr;
    int overlayId = 0;
    bool prepared = false;   // lists hold this frame's GUI, not yet drawn
    std::unique_ptr<GuiDrawLists> lists;
};

} // namespace engine
