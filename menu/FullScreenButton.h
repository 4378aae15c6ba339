#pragma once
// ---------------------------------------------------------------------------
// FullScreenButton: the small control that enters full screen where the
// player has no key for it (the browser build on a phone). The menu object
// draws it over its screens, the turn-your-device screen and a game scene
// while the player poses (not over the presentation, the crash or the
// results); it is offered only where the platform says so
// (engine::FullScreenRequest: the browser, not in full screen yet), never on
// the desktop, whose players have F11 and Alt+Enter. The request itself is
// the page's, made inside the player's tap (see FullScreenRequest).
//
// Its place keeps clear of every other control at every window shape: the
// lower left corner of the menu screens and of the turn screen, the upper
// right corner of a game scene (the help box is upper left, the handles and
// CRASH below). Named "FullScreen" for scripted runs and page tests.
// ---------------------------------------------------------------------------
#include "engine/gui/Rect.h"
#include "engine/render/Texture.h"

class FullScreenButton {
public:
    enum class Place : int { Hidden = 0, LowerLeft = 1, UpperRight = 2 };

    // Where the control goes on the screen shown now (the menu's and the
    // game's class-level state); turnScreen: the turn screen is shown.
    static Place Where(bool turnScreen, bool menuStartedUp);
    // Its rectangle in a w x h screen, GUI pixels.
    static engine::Rect Area(Place place, float w, float h);

    // Draws it where Where() says and arms the platform's request there, or
    // disarms it. Call on every GUI pass of the menu object.
    void OnGUI(bool turnScreen, bool menuStartedUp);

    static constexpr float size = 0.11f;      // side, of the screen's shorter side (the information button's)
    static constexpr float margin = 0.02f;    // from the screen's edge, of the shorter side
    static constexpr float barClear = 0.045f; // lower left: kept above the menu frame's bar, of the shorter side

private:
    engine::TexturePtr icon;
};
