#include "engine/gui/GUIStyle.h"

#include <algorithm>

#include "engine/gui/GuiFont.h"

namespace engine {

glm::vec2 GUIStyle::CalcSize(std::string_view text) const {
    const glm::vec2 t = GuiFont::Instance().Measure(text, EffectiveFontSize(), 0.0f);
    return {t.x + static_cast<float>(padding.horizontal()), t.y + static_cast<float>(padding.vertical())};
}

float GUIStyle::CalcHeight(std::string_view text, float width) const {
    float wrapWidth = 0.0f;
    // A width without room for text still wraps (one word a line), not off.
    if (wordWrap) wrapWidth = std::max(1.0f, width - static_cast<float>(padding.horizontal()));
    return GuiFont::Instance().Measure(text, EffectiveFontSize(), wrapWidth).y + static_cast<float>(padding.vertical());
}

} // namespace engine
