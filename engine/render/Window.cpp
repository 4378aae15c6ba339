/*
 * Opens an SDL window with a GL context and wraps the later calls on it. Create starts the video
 * subsystem, sets the context attributes, then makes the window, the context and the swap
 * interval, in that order; if the window or context fails, it returns null and the destructor
 * releases what exists. GlContextRequest supplies the context type and extra window flags, and may
 * change the requested size.
 */
#include "engine/render/Window.h"

#include <charconv>

#include <SDL.h>

#include "engine/core/Log.h"
#include "engine/render/GlContextRequest.h"

namespace engine {

std::unique_ptr<Window> Window::Create(const Options& o) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        Log::Error(std::string("Window: video could not start: ") + SDL_GetError());
        return nullptr;
    }
    // SDL uses these attributes when it creates the window and context, so they must be set before
    // either.
    GlContextRequest::SetAttributes();

    Uint32 flags = SDL_WINDOW_OPENGL | GlContextRequest::WindowFlags();
    if (o.resizable) flags |= SDL_WINDOW_RESIZABLE;
    flags |= o.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
    // Each side falls back separately: 0 x 600 becomes 1280 x 600 before FitSize sees it.
    int w = o.width > 0 ? o.width : 1280;
    int h = o.height > 0 ? o.height : 720;
    GlContextRequest::FitSize(w, h);

    // Made only once video has started, because the destructor shuts the subsystem down once for
    // each Window.
    std::unique_ptr<Window> win(new Window());
    win->window = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
    if (!win->window) {
        Log::Error(std::string("Window: could not be created: ") + SDL_GetError());
        return nullptr;   // the destructor shuts the video subsystem down
    }
    win->context = SDL_GL_CreateContext(win->window);
    if (!win->context) {
        Log::Error(std::string("Window: no ") + GlContextRequest::Name() + " context: " + SDL_GetError());
        return nullptr;
    }
    // The swap interval below applies to the current context.
    SDL_GL_MakeCurrent(win->window, static_cast<SDL_GLContext>(win->context));
    // Some drivers (offscreen) cannot sync; that is not an error.
    SDL_GL_SetSwapInterval(o.vsync ? 1 : 0);
    return win;
}

// Runs for half-built windows too, hence the null checks; the context goes before its window, and
// the subsystem last.
Window::~Window() {
    if (context) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context));
    if (window) SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

int Window::Width() const {
    int w = 0, h = 0;
    if (window) SDL_GL_GetDrawableSize(window, &w, &h);
    return w;
}

int Window::Height() const {
    int w = 0, h = 0;
    if (window) SDL_GL_GetDrawableSize(window, &w, &h);
    return h;
}

void Window::Swap() {
    if (window) SDL_GL_SwapWindow(window);
}

bool Window::Visible() const {
    if (!window) return false;
    return (SDL_GetWindowFlags(window) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN)) == 0;
}

int Window::RefreshRate() const {
    if (!window) return 0;
    SDL_DisplayMode mode;
    const int display = SDL_GetWindowDisplayIndex(window);
    if (display < 0 || SDL_GetCurrentDisplayMode(display, &mode) != 0) return 0;
    return mode.refresh_rate;
}

void Window::SetFullscreen(bool fullscreen) {
    if (!window || fullscreen == IsFullscreen()) return;
    if (SDL_SetWindowFullscreen(window, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0)
        Log::Warning(std::string("Window: full screen could not be ") + (fullscreen ? "entered" : "left") + ": " +
                     SDL_GetError());
}

bool Window::IsFullscreen() const {
    // The desktop flag is made of two bits, one of them shared with SDL's exclusive full screen,
    // so the whole mask is compared.
    return window && (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN_DESKTOP;
}

void Window::SetSize(int width, int height) {
    if (window && width > 0 && height > 0) SDL_SetWindowSize(window, width, height);
}

void Window::Maximize() {
    if (!window) return;
    SetFullscreen(false);
    SDL_MaximizeWindow(window);
}

void Window::SetTitle(const std::string& title) {
    if (window) SDL_SetWindowTitle(window, title.c_str());
}

void Window::MakeCurrent() {
    if (window && context) SDL_GL_MakeCurrent(window, static_cast<SDL_GLContext>(context));
}

bool Window::ParseSize(std::string_view text, int& width, int& height) {
    const auto x = text.find_first_of("xX");
    if (x == std::string_view::npos) return false;
    int w = 0, h = 0;
    const char* b = text.data();
    const auto r1 = std::from_chars(b, b + x, w);
    const auto r2 = std::from_chars(b + x + 1, b + text.size(), h);
    // Each number must fill its side of the x: in "1280x720" the first parse has to stop at index
    // 4, while "1280x720p" and "x720" fail.
    if (r1.ec != std::errc() || r1.ptr != b + x || r2.ec != std::errc() || r2.ptr != b + text.size()) return false;
    // from_chars accepts a minus sign, so negative sizes get this far and are refused here.
    if (w <= 0 || h <= 0 || w > 16384 || h > 16384) return false;
    width = w;
    height = h;
    return true;
}

} // namespace engine
