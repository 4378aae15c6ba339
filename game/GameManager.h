#pragma once
// ---------------------------------------------------------------------------
// GameManager: the game scene's controller.
// ---------------------------------------------------------------------------
#include <string_view>

#include "engine/core/Component.h"

class GameManager : public engine::Component {
public:
    // --- Shared scene state ---
    // Class-level: one copy for the whole run, untouched by scene loads. The
    // start sequence of every game scene sets firstGameVersion from the scene
    // name and clears inCrash; after a return to the menu both keep the
    // values of the last game scene.
    static inline bool firstGameVersion = true;   // scenario A: the head can rest against the seat in front
    static inline bool inCrash = false;           // from the CRASH press to the end of the crash sequence

    // The game scenes are "Altuvo_Male" and "Altuvo_Female" (scenario A) and
    // the same names with this suffix (scenario B).
    static constexpr std::string_view scenarioBSuffix = "_Alt";
    // Every scene name starts with "Altuvo", so the scenario is told by the
    // suffix, not by "Alt" anywhere in the name.
    static bool IsFirstGameVersionScene(std::string_view sceneName);
};
