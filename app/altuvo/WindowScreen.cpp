/*
 * Passes size and mode requests straight to the window and keeps no state of its own.
 */
#include "app/altuvo/WindowScreen.h"

#include "engine/render/Window.h"

int WindowScreen::Width() const { return window.Width(); }
int WindowScreen::Height() const { return window.Height(); }
void WindowScreen::SetSize(int width, int height) { window.SetSize(width, height); }

void WindowScreen::SetMode(engine::Screen::FullScreenMode mode) {
    using Mode = engine::Screen::FullScreenMode;
    // Both full-screen modes end in the same call, so the window does not tell them apart.
    switch (mode) {
    case Mode::ExclusiveFullScreen:
    case Mode::FullScreenWindow: window.SetFullscreen(true); break;
    case Mode::MaximizedWindow: window.Maximize(); break;
    case Mode::Windowed: window.SetFullscreen(false); break;
    }
}
