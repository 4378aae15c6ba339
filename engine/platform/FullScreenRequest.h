#pragma once
// ---------------------------------------------------------------------------
// FullScreenRequest: the on-screen control that enters full screen, for
// players without a key for it (a phone's browser). Browsers enter full
// screen only inside the handler of the player's own tap or click, never
// later in a frame, so the game does not ask for it itself: it draws the
// control while Offered() and tells the page where it is (Arm, on every
// repaint that draws it); the page's own listener for the end of a tap or
// click requests full screen when it lands inside (engine/platform/web/
// platform.js), and entering full screen asks for landscape there.
//
// The desktop has F11 and Alt+Enter: the control is never offered there,
// unless `offerEverywhere` is set (tests and screenshots of its layout).
// ---------------------------------------------------------------------------
#include <optional>

namespace engine {

class FullScreenRequest {
public:
    struct Area {
        float x = 0.0f, y = 0.0f, width = 0.0f, height = 0.0f;   // GUI pixels, origin top left
    };

    // Whether the control belongs on screen now: in the browser while the
    // page can enter full screen and is not in it.
    static bool Offered();
    // Where the control is drawn this frame; Disarm when it is not drawn.
    static void Arm(const Area& area);
    static void Disarm();
    // The area last armed (nullopt when disarmed).
    static std::optional<Area> Armed() { return armed; }

    static inline bool offerEverywhere = false;

private:
    static inline std::optional<Area> armed;
};

} // namespace engine
