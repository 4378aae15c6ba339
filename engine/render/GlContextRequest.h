#pragma once
// ---------------------------------------------------------------------------
// GlContextRequest: what the window asks SDL for before it makes its GL
// context: an OpenGL 3.3 core context on the desktop, an OpenGL ES 3.0
// (WebGL2) one in the browser, where the window also follows the page's
// size and device pixel ratio.
// ---------------------------------------------------------------------------
#include <cstdint>

namespace engine {

class GlContextRequest {
public:
    // Sets SDL's GL attributes (version, profile, buffers) for the context.
    static void SetAttributes();
    // Extra SDL window flags.
    static std::uint32_t WindowFlags();
    // Makes the requested window size fit the platform (the page's size in
    // the browser); unchanged on the desktop.
    static void FitSize(int& width, int& height);
    // For messages: "OpenGL 3.3 core" or "OpenGL ES 3.0 (WebGL2)".
    static const char* Name();
};

} // namespace engine
