#pragma once
// ---------------------------------------------------------------------------
// GuiGlBackend: draws built GUI draw lists with OpenGL 3.3 (Dear ImGui's
// OpenGL3 renderer backend) over whatever the bound framebuffer holds.
// Needs the GL context current on the calling thread. The GL state the
// renderer uses is saved before and restored after every draw.
// DrawCommand::alphaBlend is not honoured: every image is alpha blended.
// ---------------------------------------------------------------------------
namespace engine {

class GuiDrawLists;

class GuiGlBackend {
public:
    GuiGlBackend() = delete;

    // False (and one log line) when the backend cannot start; calling it
    // again after a success does nothing.
    static bool Init();
    static void Shutdown();
    static bool Active();

    // guiWidth x guiHeight is the screen in GUI pixels, drawableWidth x
    // drawableHeight the framebuffer in pixels (they differ on high-density
    // screens).
    static void Render(GuiDrawLists& lists, float guiWidth, float guiHeight, int drawableWidth, int drawableHeight);
};

} // namespace engine
