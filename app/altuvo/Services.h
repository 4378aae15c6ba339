#pragma once
// ---------------------------------------------------------------------------
// Services: which platform backends a run uses and the component types it
// knows. Headless runs use the null renderer, the loopback audio device and
// scripted input; window runs the SDL window, OpenGL and the sound card.
// ---------------------------------------------------------------------------
#include <string>

#include "app/altuvo/CommandLine.h"

class Services {
public:
    static void RegisterComponents();
    static void InstallHeadless(const CommandLine& opts);
    // False (with a log line) when no window can be opened.
    static bool InstallWindow(const CommandLine& opts);
    // One frame of a window run: real time, capped at 0.1 s a frame.
    static void WindowFrame(const CommandLine& opts);
    static bool Screenshot(const std::string& file);
    static void Shutdown();
};
