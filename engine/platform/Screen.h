#pragma once
// ---------------------------------------------------------------------------
// Screen: the display the game is shown on, as scene components see it: its
// resolution, full-screen mode, target frame rate and graphics quality
// levels. The app binds a Backend over its real window (desktop: the SDL
// window); without one (headless runs, tests) the screen only keeps what is
// asked of it, so the same rules can be read back.
// ---------------------------------------------------------------------------
#include <string>
#include <vector>

namespace engine {

class Screen {
public:
    enum class FullScreenMode : int { ExclusiveFullScreen = 0, FullScreenWindow = 1, MaximizedWindow = 2, Windowed = 3 };

    // What a window offers the screen.
    class Backend {
    public:
        virtual ~Backend() = default;
        virtual int Width() const = 0;
        virtual int Height() const = 0;
        virtual void SetSize(int width, int height) = 0;
        virtual void SetMode(FullScreenMode mode) = 0;
    };

    static int width();
    static int height();
    static FullScreenMode fullScreenMode();
    static bool fullScreen();   // exclusive or desktop full screen

    // Window size in pixels (ignored unless both are positive), then the
    // mode: FullScreenWindow when fullscreen, else Windowed.
    static void SetResolution(int width, int height, bool fullscreen);
    static void SetFullScreenMode(FullScreenMode mode);
    static void SetFullScreen(bool fullscreen);

    // Frames per second the app aims at; -1 follows the display.
    static inline int targetFrameRate = -1;

    // The graphics quality levels, lowest first, and the one in use.
    static inline std::vector<std::string> qualityLevels{"Default"};
    static inline int qualityLevel = 0;

    static void SetBackend(Backend* backend);   // nullptr unbinds
    // Unbinds and returns to a 1280x720 window at the display's pace.
    static void Reset();

private:
    static inline Backend* backend = nullptr;
    static inline int storedWidth = 1280;
    static inline int storedHeight = 720;
    static inline FullScreenMode mode = FullScreenMode::Windowed;
};

} // namespace engine
