#pragma once
// ---------------------------------------------------------------------------
// TextFit: the font size at which a text fits its box. Screens size their
// fonts from the screen height; on a narrow landscape window (4:3) or in a
// longer translation a text can then be wider than the box drawn for it.
// Labels ask for the largest whole-pixel size, at most the one the layout
// gives, at which every line stays inside the box, so they shrink only
// where they would otherwise spill.
// ---------------------------------------------------------------------------
#include <string_view>

#include "engine/gui/GUIStyle.h"
#include "engine/gui/Rect.h"

class TextFit {
public:
    TextFit() = delete;

    // The largest size from style.fontSize down to minFontSize at which the
    // text, laid out as `style` lays it out (wrapped at the box's width when
    // wordWrap is set, else on its own lines), is no wider than box.width
    // and no taller than box.height (padding included). minFontSize when
    // even that does not fit.
    static int FontSize(std::string_view text, const engine::GUIStyle& style, const engine::Rect& box,
                        int minFontSize = 6);
    // Whether the text fits the box at the style's own size.
    static bool Fits(std::string_view text, const engine::GUIStyle& style, const engine::Rect& box);
};
