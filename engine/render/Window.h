#pragma once
// ---------------------------------------------------------------------------
// Window: an SDL2 window with an OpenGL 3.3 core context, current on the
// calling thread for the window's lifetime. Without a display, run with
// SDL_VIDEODRIVER=offscreen (EGL pbuffer, real GL frames). Events are polled
// by the input service; the renderer reads the drawable size every frame, so
// resizing needs nothing more.
// ---------------------------------------------------------------------------
#include <memory>
#include <string>
#include <string_view>

struct SDL_Window;

namespace engine {

class Window {
public:
    struct Options {
        std::string title = "Altuvo";
        int width = 1280;          // pixels
        int height = 720;          // pixels
        bool resizable = true;
        bool vsync = true;         // wait for the display on each present
        bool hidden = false;
    };

    // nullptr (and one log line with SDL's reason) when no window or no GL
    // 3.3 core context can be made.
    static std::unique_ptr<Window> Create(const Options& options);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Drawable size in pixels.
    int Width() const;
    int Height() const;
    void Swap();
    // Minimised or hidden: nothing drawn would be seen.
    bool Visible() const;
    // The display's refresh rate in Hz; 0 when the platform does not say.
    int RefreshRate() const;
    // Desktop full screen (the display's own resolution) or a window.
    void SetFullscreen(bool fullscreen);
    bool IsFullscreen() const;
    // Window size in pixels (a window only; full screen keeps the display's).
    void SetSize(int width, int height);
    // Out of full screen, grown to fill the desktop's work area.
    void Maximize();
    void SetTitle(const std::string& title);
    void MakeCurrent();

    SDL_Window* NativeWindow() const { return window; }
    void* GlContext() const { return context; }

    // "1280x720" -> 1280, 720; false (outputs untouched) for anything else.
    static bool ParseSize(std::string_view text, int& width, int& height);

private:
    Window() = default;
    SDL_Window* window = nullptr;
    void* context = nullptr;
};

} // namespace engine
