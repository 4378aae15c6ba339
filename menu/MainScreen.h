#pragma once
// ---------------------------------------------------------------------------
// MainScreen: the menu object. It survives every scene load and draws the
// menu screens and the wait cover over whatever scene is loaded.
// ---------------------------------------------------------------------------
#include "engine/core/Component.h"
#include "game/Utility.h"

class MainScreen : public engine::Component {
public:
    enum class MenuState : int { Profile = 0, Presentation = 1, Select = 2, First = 3, Info = 4 };

    // --- Shared scene state ---
    // Class-level, untouched by scene loads. The menu object advances timer
    // and inOut every frame; until it exists the cover stays as it is.
    static inline float timer = -0.05f;   // clock of the clouds drifting on the wait cover
    // The wait cover: 1 covers the whole screen, 0 is hidden. At start it
    // covers everything and is idle.
    static inline Utility::Fader inOut{1.0f, Utility::Fader::Directions::up, 1.0f};
    static inline bool allowInteraction = false;   // the player may pose the passenger and press the game's buttons
    static inline MenuState menuState = MenuState::Profile;   // stays Presentation while a game scene is loaded
    static inline MainScreen* instance = nullptr;             // the live menu object
    static inline bool presScreenShowed = false;              // scenario A's presentation screen was dismissed
    static inline bool presScreenSecondShowed = false;        // scenario B's presentation screen was dismissed
    static inline bool showTerms = false;                     // the terms window is open

    // Both replace inOut with a fresh, running fader (a caller holding the old
    // one sees it stop changing), so the cover always jumps to its far end
    // first: Show from hidden to covering over 1 s, Hide from covering to hidden.
    static void Show();
    static void Hide();
    // Opacity the cover is drawn with: inOut eased in and out.
    static float CoverOpacity() { return inOut.GetCosValue(); }
};
