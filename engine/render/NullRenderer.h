#pragma once
// ---------------------------------------------------------------------------
// NullRenderer: the renderer of headless runs and tests. Cameras, screen
// size and draw lists work as with a window; nothing is drawn, overlays are
// not called (they draw with GL) and screenshots fail with a log line.
// ---------------------------------------------------------------------------
#include "engine/render/Renderer.h"

namespace engine {

class NullRenderer : public Renderer {
public:
    explicit NullRenderer(int width = 1280, int height = 720) : width(width), height(height) {}

    int Width() const override { return width; }
    int Height() const override { return height; }
    void SetSize(int w, int h) {
        width = w;
        height = h;
    }

    int framesFinished = 0;    // EndFrame calls so far
    // Builds the draw lists every frame (LastViews). A headless game run
    // reads none of them and turns this off: it is most of a frame's cost.
    bool recordViews = true;

protected:
    bool WantsViews() const override { return recordViews; }
    void BeginFrame() override;
    void FinishFrame() override;

private:
    int width;
    int height;
};

} // namespace engine
