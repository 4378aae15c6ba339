#pragma once
// ---------------------------------------------------------------------------
// GUISkin: the set of styles a screen draws with: the standard box, label,
// button, window and text-field styles, and custom styles by index.
//
// A skin file is JSON, found by resource path ("MenuGUI/MenuGUI" ->
// MenuGUI/MenuGUI.json in the content folder):
//
//   { "fontSize": 14,                          default for styles without one
//     "box": STYLE, "label": STYLE, "button": STYLE, "window": STYLE,
//     "textField": STYLE,
//     "customStyles": [ STYLE, ... ] }
//
//   STYLE = { "name": "Terms", "base": "button",   custom styles start from
//                                                  this standard style (label)
//             "fontSize": 20, "alignment": "MiddleCenter", "wordWrap": true,
//             "padding": [left, right, top, bottom],
//             "border": [left, right, top, bottom],
//             "normal":  { "background": "MenuGUI/Frame", "textColor": [r, g, b, a] },
//             "hover": {...}, "active": {...}, "focused": {...} }
//
// Every key is optional: a standard style starts from the default skin's,
// a state that is left out looks like "normal". Colours are 0-1. A file
// that is missing, not JSON, or has a value of the wrong type is logged and
// the default skin is used instead; a background image that cannot be
// loaded is logged and draws nothing.
// ---------------------------------------------------------------------------
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/gui/GUIStyle.h"

namespace engine {

class GUISkin {
public:
    static constexpr int defaultCustomStyleCount = 8;   // custom styles of the default skin

    std::string name;

    // --- Standard styles -------------------------------------------------------
    GUIStyle box;
    GUIStyle label;
    GUIStyle button;
    GUIStyle window;
    GUIStyle textField;

    // --- Custom styles ---------------------------------------------------------
    std::vector<GUIStyle> customStyles;
    // customStyles[index]; out of range: logged once per skin and index, and a
    // spare copy of the label style, so drawing goes on.
    GUIStyle& CustomStyle(int index);
    // A standard or custom style by name; nullptr when there is none.
    GUIStyle* FindStyle(std::string_view styleName);

    // --- Loading ---------------------------------------------------------------
    // Never null: a skin that cannot be read is the default skin (logged).
    static std::shared_ptr<GUISkin> Load(const std::string& resourcePath);
    // The skin of a JSON text; nullptr (and one log line naming `source`) when
    // it is malformed.
    static std::shared_ptr<GUISkin> FromJson(std::string_view json, const std::string& source);
    // A fresh copy of the built-in skin (plain generated backgrounds).
    static std::shared_ptr<GUISkin> MakeDefault();
    // The one skin GUI draws with when GUI::skin is null.
    static GUISkin& Default();

    // How skin files get their background images; empty: Texture::Load.
    // Tests and tools put generated images here.
    static inline std::function<TexturePtr(const std::string& resourcePath)> textureLoader;

private:
    GUIStyle spare;
    std::vector<int> reportedIndexes;
};

} // namespace engine
