#pragma once
// ---------------------------------------------------------------------------
// RagDollGUI: the pose handles the player drags to pose the passenger.
// ---------------------------------------------------------------------------
#include <array>

#include "engine/core/Component.h"

class RagDollGUI : public engine::Component {
public:
    enum class SelectedPart : int { None = 0, Head = 1, Hands = 2, Belt = 3, Feet = 4 };   // Head: the back handle

    // --- Shared scene state ---
    // Class-level, untouched by scene loads.
    static inline SelectedPart selected = SelectedPart::None;   // the handle being dragged; None once released
    // Which handles were selected since the handles were last shown, indexed
    // by SelectedPart; entry None is set on every GUI pass without a selection.
    static inline std::array<bool, 5> modified{};
};
