/*
 * Builds GUI skins, either from built-in colours or from JSON files laid over them. Load finds and
 * reads a file and hands its text to FromJson, which takes a fresh MakeDefault skin and lets the
 * Read helpers overwrite just the keys the file contains. A helper that meets a bad value throws,
 * and FromJson turns that into a log line and a null result, so no partly read skin gets out. Load
 * then falls back to the default look. Lookups by index or name work on the finished skin and
 * don't touch the file again.
 */
#include "engine/gui/GUISkin.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/Resources.h"

namespace engine {

namespace {

using nlohmann::json;

// A thrown Malformed ends the reading of a skin file; its text goes to the log.
struct Malformed {
    // Usually opens with the path of the bad value, such as customStyles[2].hover.textColor, which
    // the readers build up through their where argument.
    std::string what;
};

// Makes a 4 x 4 texture of one colour. Components must lie in 0..1, as nothing clamps them before
// the cast to a byte: 0.12 gives 30.6, stored as 31, and 0.8 gives 204.
TexturePtr Solid(float r, float g, float b, float a) {
    auto t = std::make_shared<Texture>(4, 4);
    const std::array<std::uint8_t, 4> px{static_cast<std::uint8_t>(std::lround(r * 255.0f)),
                                         static_cast<std::uint8_t>(std::lround(g * 255.0f)),
                                         static_cast<std::uint8_t>(std::lround(b * 255.0f)),
                                         static_cast<std::uint8_t>(std::lround(a * 255.0f))};
    for (std::size_t i = 0; i < t->pixels.size(); i += 4) std::copy(px.begin(), px.end(), t->pixels.begin() + static_cast<std::ptrdiff_t>(i));
    t->wrap = Texture::Wrap::Clamp;
    t->source = "generated";
    return t;
}

// Copies normal as it is now, so call it after normal is filled in; later changes to normal don't
// reach the other three states.
void SameLookEveryState(GUIStyle& s) { s.hover = s.active = s.focused = s.normal; }

// The textureLoader hook, when set, replaces Texture::Load entirely. A missing image is only a
// warning and yields null, so one bad path doesn't reject the whole skin.
TexturePtr LoadTexture(const std::string& path) {
    TexturePtr t = GUISkin::textureLoader ? GUISkin::textureLoader(path) : Texture::Load(path);
    if (!t) Log::Warning("GUISkin: background \"" + path + "\" not found; it draws nothing");
    return t;
}

// Components run from 0 to 1, not 0 to 255, and are clamped: [2, 0.5, -1] becomes (1, 0.5, 0) with
// alpha 1, the value kept when the fourth component is left out.
glm::vec4 ReadColor(const json& j, const std::string& where) {
    if (!j.is_array() || (j.size() != 3 && j.size() != 4)) throw Malformed{where + ": a colour is [r, g, b] or [r, g, b, a]"};
    glm::vec4 c{0.0f, 0.0f, 0.0f, 1.0f};
    for (std::size_t i = 0; i < j.size(); ++i) {
        if (!j[i].is_number()) throw Malformed{where + ": colour components must be numbers"};
        c[static_cast<int>(i)] = std::clamp(j[i].get<float>(), 0.0f, 1.0f);
    }
    return c;
}

// Fractions are cut off and negatives become 0, so [4.9, -3, 2, 0] reads as left 4, right 0, top
// 2, bottom 0.
RectOffset ReadOffset(const json& j, const std::string& where) {
    if (!j.is_array() || j.size() != 4) throw Malformed{where + ": expected [left, right, top, bottom]"};
    std::array<int, 4> v{};
    for (std::size_t i = 0; i < 4; ++i) {
        if (!j[i].is_number()) throw Malformed{where + ": offsets must be numbers"};
        v[i] = std::max(0, static_cast<int>(j[i].get<double>()));
    }
    return RectOffset{v[0], v[1], v[2], v[3]};
}

// Names match exactly, including case. A value that isn't a string skips the search and ends in
// the same throw as an unknown name.
TextAnchor ReadAnchor(const json& j, const std::string& where) {
    static const std::pair<const char*, TextAnchor> names[] = {
        {"UpperLeft", TextAnchor::UpperLeft},     {"UpperCenter", TextAnchor::UpperCenter},
        {"UpperRight", TextAnchor::UpperRight},   {"MiddleLeft", TextAnchor::MiddleLeft},
        {"MiddleCenter", TextAnchor::MiddleCenter}, {"MiddleRight", TextAnchor::MiddleRight},
        {"LowerLeft", TextAnchor::LowerLeft},     {"LowerCenter", TextAnchor::LowerCenter},
        {"LowerRight", TextAnchor::LowerRight},
    };
    if (j.is_string())
        for (const auto& [n, a] : names)
            if (j.get<std::string>() == n) return a;
    throw Malformed{where + ": unknown alignment"};
}

// Edits the state in place, so a missing key keeps what the caller put there. For the background,
// null removes the image, while leaving the key out keeps it.
void ReadState(const json& j, GUIStyleState& state, const std::string& where) {
    if (!j.is_object()) throw Malformed{where + ": a state is an object"};
    if (auto it = j.find("background"); it != j.end()) {
        if (it->is_null()) state.background = nullptr;
        else if (it->is_string()) state.background = LoadTexture(it->get<std::string>());
        else throw Malformed{where + ".background: a resource path"};
    }
    if (auto it = j.find("textColor"); it != j.end()) state.textColor = ReadColor(*it, where + ".textColor");
}

// Overwrites only the keys present, so s must already hold the look to build on. A throw can leave
// s half changed; FromJson copes by dropping the whole skin.
void ReadStyle(const json& j, GUIStyle& s, const std::string& where) {
    if (!j.is_object()) throw Malformed{where + ": a style is an object"};
    if (auto it = j.find("name"); it != j.end()) {
        if (!it->is_string()) throw Malformed{where + ".name: a string"};
        s.name = it->get<std::string>();
    }
    if (auto it = j.find("fontSize"); it != j.end()) {
        if (!it->is_number()) throw Malformed{where + ".fontSize: a number of pixels"};
        s.fontSize = std::max(0, static_cast<int>(it->get<double>()));
    }
    if (auto it = j.find("alignment"); it != j.end()) s.alignment = ReadAnchor(*it, where + ".alignment");
    if (auto it = j.find("wordWrap"); it != j.end()) {
        if (!it->is_boolean()) throw Malformed{where + ".wordWrap: true or false"};
        s.wordWrap = it->get<bool>();
    }
    if (auto it = j.find("padding"); it != j.end()) s.padding = ReadOffset(*it, where + ".padding");
    if (auto it = j.find("border"); it != j.end()) s.border = ReadOffset(*it, where + ".border");
    // A state left out looks like normal; one given starts from normal too.
    if (auto it = j.find("normal"); it != j.end()) {
        ReadState(*it, s.normal, where + ".normal");
        // Giving normal also discards the hover, active and focused looks that s came with: a
        // button with only normal in the file loses the default lighter hover. Without a normal
        // key those looks stay.
        SameLookEveryState(s);
    }
    // Has to follow the reading of normal, which each state given here is reset to first. A hover
    // with only a textColor therefore shows normal's background, not the one hover had before.
    for (auto [key, state] : {std::pair<const char*, GUIStyleState*>{"hover", &s.hover}, {"active", &s.active},
                              {"focused", &s.focused}}) {
        if (auto it = j.find(key); it != j.end()) {
            *state = s.normal;
            ReadState(*it, *state, where + "." + key);
        }
    }
}

} // namespace

// Each call builds a new skin with its own textures, so the caller may change the result without
// affecting Default() or other skins.
std::shared_ptr<GUISkin> GUISkin::MakeDefault() {
    auto skin = std::make_shared<GUISkin>();
    skin->name = "Default";
    const glm::vec4 light{0.92f, 0.92f, 0.92f, 1.0f};

    GUIStyle& box = skin->box;
    box.name = "box";
    box.normal = {Solid(0.12f, 0.12f, 0.12f, 0.8f), light};
    SameLookEveryState(box);
    box.padding = {4, 4, 4, 4};
    box.alignment = TextAnchor::UpperCenter;
    box.wordWrap = true;

    GUIStyle& label = skin->label;
    label.name = "label";
    label.normal = {nullptr, light};
    SameLookEveryState(label);
    label.padding = {2, 2, 2, 2};
    label.wordWrap = true;

    GUIStyle& button = skin->button;
    button.name = "button";
    button.normal = {Solid(0.32f, 0.32f, 0.34f, 1.0f), light};
    button.hover = {Solid(0.42f, 0.42f, 0.45f, 1.0f), {1.0f, 1.0f, 1.0f, 1.0f}};
    button.active = {Solid(0.22f, 0.22f, 0.24f, 1.0f), {1.0f, 1.0f, 1.0f, 1.0f}};
    button.focused = button.normal;
    button.padding = {6, 6, 4, 4};
    button.alignment = TextAnchor::MiddleCenter;

    GUIStyle& window = skin->window;
    window.name = "window";
    window.normal = {Solid(0.1f, 0.1f, 0.1f, 0.9f), light};
    SameLookEveryState(window);
    window.padding = {8, 8, 8, 8};
    window.alignment = TextAnchor::UpperCenter;
    window.wordWrap = true;

    GUIStyle& field = skin->textField;
    field.name = "textField";
    field.normal = {Solid(0.08f, 0.08f, 0.08f, 1.0f), light};
    field.hover = {Solid(0.14f, 0.14f, 0.14f, 1.0f), light};
    field.active = field.hover;
    field.focused = {Solid(0.02f, 0.02f, 0.02f, 1.0f), {1.0f, 1.0f, 1.0f, 1.0f}};
    field.padding = {4, 4, 3, 3};
    field.alignment = TextAnchor::MiddleLeft;

    // The custom styles start as copies of label, renamed custom0, custom1 and so on, so that
    // FindStyle can tell them apart.
    skin->customStyles.assign(defaultCustomStyleCount, label);
    for (int i = 0; i < defaultCustomStyleCount; ++i) skin->customStyles[static_cast<std::size_t>(i)].name = "custom" + std::to_string(i);
    skin->spare = label;
    return skin;
}

// Built on first use and then shared. The reference is mutable, and GUI::CurrentSkin returns this
// skin whenever none is set, so a change here shows in all controls drawn that way.
GUISkin& GUISkin::Default() {
    static std::shared_ptr<GUISkin> skin = MakeDefault();
    return *skin;
}

// Always returns a usable style. A bad index is logged once per skin and index, since OnGUI code
// may ask for it several times a frame.
GUIStyle& GUISkin::CustomStyle(int index) {
    if (index >= 0 && index < static_cast<int>(customStyles.size())) return customStyles[static_cast<std::size_t>(index)];
    if (std::find(reportedIndexes.begin(), reportedIndexes.end(), index) == reportedIndexes.end()) {
        reportedIndexes.push_back(index);
        Log::Warning("GUISkin " + name + ": no custom style " + std::to_string(index) + " (it has " +
                     std::to_string(customStyles.size()) + "); drawing with the label style");
    }
    // Refilled on every miss, so edits made through an earlier fallback reference are lost, and
    // all bad indexes share this one object.
    spare = label;
    return spare;
}

// The standard styles are searched first, so a custom style with the same name as one of them is
// hidden; among equal custom names the lowest index wins. Returns null when nothing matches.
GUIStyle* GUISkin::FindStyle(std::string_view styleName) {
    for (GUIStyle* s : {&box, &label, &button, &window, &textField})
        if (s->name == styleName) return s;
    for (GUIStyle& s : customStyles)
        if (s.name == styleName) return &s;
    return nullptr;
}

std::shared_ptr<GUISkin> GUISkin::FromJson(std::string_view text, const std::string& source) {
    try {
        const json j = json::parse(text);
        if (!j.is_object()) throw Malformed{"the skin is not a JSON object"};
        auto skin = MakeDefault();
        skin->name = source;
        int fontSize = 0;
        if (auto it = j.find("fontSize"); it != j.end()) {
            if (!it->is_number()) throw Malformed{"fontSize: a number of pixels"};
            fontSize = std::max(0, static_cast<int>(it->get<double>()));
        }
        const std::pair<const char*, GUIStyle*> standard[] = {
            {"box", &skin->box}, {"label", &skin->label}, {"button", &skin->button},
            {"window", &skin->window}, {"textField", &skin->textField},
        };
        for (const auto& [key, style] : standard) {
            // The skin-wide size goes in before the style is read, so a style's own fontSize wins:
            // with 18 at the top and 24 in box, box gets 24 and the other standard styles 18. Zero
            // counts as not given.
            if (fontSize > 0) style->fontSize = fontSize;
            if (auto it = j.find(key); it != j.end()) ReadStyle(*it, *style, key);
        }
        if (auto it = j.find("customStyles"); it != j.end()) {
            if (!it->is_array()) throw Malformed{"customStyles: a list of styles"};
            // The file's list replaces the default custom styles rather than extending them; an
            // empty list leaves none, and every index then gets the fallback.
            skin->customStyles.clear();
            for (std::size_t i = 0; i < it->size(); ++i) {
                const json& sj = (*it)[i];
                const std::string where = "customStyles[" + std::to_string(i) + "]";
                // The standard styles have been read by now, so both this label and any base
                // chosen below include the file's changes.
                GUIStyle style = skin->label;
                if (sj.is_object()) {
                    if (auto b = sj.find("base"); b != sj.end()) {
                        bool found = false;
                        for (const auto& [key, st] : standard)
                            if (b->is_string() && b->get<std::string>() == key) { style = *st; found = true; }
                        if (!found) throw Malformed{where + ".base: one of box, label, button, window, textField"};
                    }
                }
                // Drops the name copied from the base; otherwise an unnamed custom style would
                // carry a name such as "label".
                style.name.clear();
                // Also rejects an entry that isn't an object, which the base lookup above merely
                // skips.
                ReadStyle(sj, style, where);
                skin->customStyles.push_back(std::move(style));
            }
        }
        skin->spare = skin->label;
        return skin;
    } catch (const Malformed& m) {
        // Malformed doesn't derive from a standard exception, so it needs its own handler beside
        // the one for the JSON library's errors.
        Log::Error("GUISkin: " + source + " is malformed (" + m.what + ")");
    } catch (const json::exception& e) {
        Log::Error("GUISkin: " + source + " is malformed (" + std::string(e.what()) + ")");
    }
    return nullptr;
}

// Never returns null: a missing, unreadable or malformed file is logged as an error and gives the
// default look. An empty file counts as malformed, because parsing empty text fails.
std::shared_ptr<GUISkin> GUISkin::Load(const std::string& resourcePath) {
    std::shared_ptr<GUISkin> skin;
    if (auto file = Resources::Find(resourcePath, {".json"})) {
        std::ifstream in(*file, std::ios::binary);
        std::ostringstream text;
        if (in) text << in.rdbuf();
        if (in) skin = FromJson(text.str(), resourcePath);
        else Log::Error("GUISkin: cannot read " + file->string());
    } else {
        Log::Error("GUISkin: no skin file for \"" + resourcePath + "\"");
    }
    if (skin) return skin;
    Log::Warning("GUISkin: \"" + resourcePath + "\" uses the default skin");
    skin = MakeDefault();
    // Keeps the requested path as the name, so later warnings from CustomStyle still point to the
    // skin that was asked for.
    skin->name = resourcePath;
    return skin;
}

} // namespace engine
