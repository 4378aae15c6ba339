#include "game/TextFit.h"

#include <algorithm>
#include <string>

bool TextFit::Fits(std::string_view text, const engine::GUIStyle& style, const engine::Rect& box) {
    const float tolerance = 0.5f;   // line widths are fractional, boxes often not
    if (style.wordWrap) {
        // Wrapping breaks at blanks only: a single word wider than the box
        // still spills, so every word is measured too.
        if (style.CalcHeight(text, box.width) > box.height + tolerance) return false;
        std::size_t start = 0;
        while (start < text.size()) {
            std::size_t end = text.find_first_of(" \n", start);
            if (end == std::string_view::npos) end = text.size();
            if (end > start && style.CalcSize(text.substr(start, end - start)).x > box.width + tolerance) return false;
            start = end + 1;
        }
        return true;
    }
    const glm::vec2 size = style.CalcSize(text);
    return size.x <= box.width + tolerance && size.y <= box.height + tolerance;
}

int TextFit::FontSize(std::string_view text, const engine::GUIStyle& style, const engine::Rect& box, int minFontSize) {
    engine::GUIStyle probe = style;
    int size = style.EffectiveFontSize();
    if (size <= minFontSize) return size;
    probe.fontSize = size;
    if (Fits(text, probe, box)) return size;
    // Fitting is monotonic in the size: the largest size that fits, by halving.
    int low = minFontSize, high = size;   // low fits (or is the floor), high does not
    while (high - low > 1) {
        const int mid = (low + high) / 2;
        probe.fontSize = mid;
        if (Fits(text, probe, box)) low = mid;
        else high = mid;
    }
    return low;
}
