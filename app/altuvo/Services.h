#pragma once
// ---------------------------------------------------------------------------
// Services: which platform backends a run uses and the component types it
// knows. Headless runs use the null renderer, the loopback audio device and
// scripted input; window runs the SDL window, OpenGL and the sound card.
// ---------------------------------------------------------------------------
#include <string>

#include "app/altuvo/CommandLine.h"

namespace engine {
class Window;
}

class Services {
public:
    static void RegisterComponents();
    static void InstallHeadless(const CommandLine& opts);
    // False (with a log line) when no window can be opened.
    static bool InstallWindow(const CommandLine& opts);
    // One frame of a window run: real time, capped at 0.1 s a frame, paced
    // to the display (FramePacer) unless the frame time is fixed; nothing is
    // drawn while the window is minimised or hidden.
    static void WindowFrame(const CommandLine& opts);
    // F11 or Alt+Enter switch between a window and full screen; the choice
    // is kept in the preferences under kFullscreenKey.
    static void ToggleFullscreenOnKeys(engine::Window& window);
    static constexpr const char* kFullscreenKey = "Fullscreen";
    // The window of a window run (nullptr headless or before InstallWindow).
    static engine::Window* CurrentWindow();
    static bool Screenshot(const std::string& file);
    static void Shutdown();
};
