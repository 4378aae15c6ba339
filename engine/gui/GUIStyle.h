#pragma once
// ---------------------------------------------------------------------------
// GUIStyle: how a control looks: background and text colour per state,
// font size, text alignment and wrapping, padding, and the fixed border of
// a nine-slice background. Styles are plain values: game code changes a
// skin's style (font size, colours) right before it draws with it, and the
// change holds until it is changed again.
// ---------------------------------------------------------------------------
#include <string>
#include <string_view>

#include <glm/glm.hpp>

#include "engine/gui/GUIStyleState.h"
#include "engine/gui/RectOffset.h"
#include "engine/gui/TextAnchor.h"

namespace engine {

class GUIStyle {
public:
    static constexpr int defaultFontSize = 14;   // pixels, when fontSize is 0

    std::string name;

    // --- Looks per state -----------------------------------------------------
    GUIStyleState normal;
    GUIStyleState hover;       // pointer over the control
    GUIStyleState active;      // control pressed and held
    GUIStyleState focused;     // text field with the keyboard focus

    // --- Layout --------------------------------------------------------------
    RectOffset border;         // nine-slice border of the backgrounds, pixels
    RectOffset padding;        // space between the rectangle and the text, pixels
    int fontSize = 0;          // pixels; 0: defaultFontSize
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool wordWrap = false;     // break lines at the padded width

    int EffectiveFontSize() const { return fontSize > 0 ? fontSize : defaultFontSize; }

    // --- Measuring -----------------------------------------------------------
    // Size of the text on one line per newline (no wrapping), padding included.
    glm::vec2 CalcSize(std::string_view text) const;
    // Height of the text laid out at `width` (padding included), wrapped when
    // wordWrap is set.
    float CalcHeight(std::string_view text, float width) const;
};

} // namespace engine
