#pragma once
// ---------------------------------------------------------------------------
// HitRect: a pressable element as drawn in the last GUI pass: its name (may
// be empty), where it was on screen and at which GUI depth.
// ---------------------------------------------------------------------------
#include <string>

#include "engine/gui/Rect.h"

namespace engine {

struct HitRect {
    std::string name;   // from GUI::SetNextControlName; "" when none was given
    Rect rect;          // screen GUI pixels, scroll offsets applied
    int depth = 0;
};

} // namespace engine
