/*
 * Answers size questions from the bound backend, or from stored numbers when none is bound. The
 * mode is read from the stored copy in either case. Setters update that stored state first, then
 * pass the request on to the backend.
 */
#include "engine/platform/Screen.h"

namespace engine {

int Screen::width() { return backend ? backend->Width() : storedWidth; }
int Screen::height() { return backend ? backend->Height() : storedHeight; }
Screen::FullScreenMode Screen::fullScreenMode() { return mode; }
bool Screen::fullScreen() { return mode == FullScreenMode::ExclusiveFullScreen || mode == FullScreenMode::FullScreenWindow; }

void Screen::SetResolution(int w, int h, bool fullscreen) {
    if (w > 0 && h > 0) {
        storedWidth = w;
        storedHeight = h;
        if (backend) backend->SetSize(w, h);
    }
    SetFullScreenMode(fullscreen ? FullScreenMode::FullScreenWindow : FullScreenMode::Windowed);
}

void Screen::SetFullScreenMode(FullScreenMode m) {
    mode = m;
    if (backend) backend->SetMode(m);
}

void Screen::SetFullScreen(bool fullscreen) {
    // Both full-screen modes count as equal here, so asking for true in ExclusiveFullScreen keeps
    // it exclusive, and false leaves MaximizedWindow as it is.
    if (fullscreen == Screen::fullScreen()) return;
    SetFullScreenMode(fullscreen ? FullScreenMode::FullScreenWindow : FullScreenMode::Windowed);
}

void Screen::SetBackend(Backend* b) {
    backend = b;
    if (b) {
        storedWidth = b->Width();
        storedHeight = b->Height();
    }
}

void Screen::Reset() {
    backend = nullptr;
    storedWidth = 1280;
    storedHeight = 720;
    mode = FullScreenMode::Windowed;
    targetFrameRate = -1;
    qualityLevels = {"Default"};
    qualityLevel = 0;
}

} // namespace engine
