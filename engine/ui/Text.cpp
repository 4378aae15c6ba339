/*
 * Draws its string as a GUI label, with a style built from the component's fields on each call.
 */
#include "engine/ui/Text.h"

#include "engine/gui/GUI.h"
#include "engine/gui/GUIStyle.h"

namespace engine {

void Text::Draw(const Rect& rect, float alpha, float scale) {
    if (text.empty()) return;
    GUIStyle style;
    style.fontSize = static_cast<int>(fontSize * scale);
    // A small scale can truncate the size to nothing: 24 * 0.04 = 0.96 becomes 0.
    if (style.fontSize <= 0) return;
    style.alignment = alignment;
    style.wordWrap = wordWrap;
    style.normal.textColor = glm::vec4(glm::vec3(color), color.a * alpha);
    style.hover.textColor = style.active.textColor = style.focused.textColor = style.normal.textColor;   // labels do not react to the pointer
    GUI::color = glm::vec4(1.0f);
    GUI::Label(rect, text, style);
}

} // namespace engine
