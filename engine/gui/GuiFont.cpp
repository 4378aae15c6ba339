/*
 * Loads one TrueType file, bakes it into an ImGui atlas at the pixel sizes asked for, and breaks
 * text into measured lines. Asking for a size, through LayoutText or FontHandle, may add a font
 * and rebuild the atlas, which replaces the pixels of the shared texture. Drawing code must
 * therefore request all its sizes before it reads the atlas or its texture. If the file cannot be
 * used, one built-in font serves every size.
 */
#include "engine/gui/GuiFont.h"

#include <algorithm>
#include <cfloat>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>

#include <imgui.h>

#include "engine/core/Log.h"
#include "engine/core/Resources.h"

namespace engine {

namespace {
// Latin-1 covers English and Italian; the rest are the typographic quotes,
// dashes, bullet, ellipsis and euro sign that texts tend to contain.
const ImWchar glyphRanges[] = {
    0x0020, 0x00FF, 0x2013, 0x2014, 0x2018, 0x201D, 0x2022, 0x2022, 0x2026, 0x2026, 0x20AC, 0x20AC, 0,
};

// Byte count of a UTF-8 character, from its first byte: 0xE2 gives 3. A stray continuation byte
// such as 0x80 counts as 1, so the caller still moves forward.
std::size_t Utf8Length(unsigned char lead) {
    if (lead < 0x80) return 1;
    if ((lead >> 5) == 0x6) return 2;
    if ((lead >> 4) == 0xE) return 3;
    if ((lead >> 3) == 0x1E) return 4;
    return 1;
}
} // namespace

struct GuiFont::Impl {
    ImFontAtlas atlas;
    std::vector<char> ttf;              // the font file, kept for every rebuild
    bool fallback = false;              // the built-in font stands in for a missing file
    ImFont* fallbackFont = nullptr;
    std::map<int, ImFont*> fonts;       // baked size -> font
    Texture texture;

    // With a readable file nothing is baked yet; the first Get does that. The fallback is baked
    // right here, because Get returns it without a rebuild.
    Impl() {
        std::ifstream in(GuiFont::fontFile, std::ios::binary);
        if (in) ttf.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        // Where the system has no such font (the browser), the content
        // folder carries the same file.
        if (ttf.empty()) {
            if (auto file = Resources::Find(contentFont, {".ttf"})) {
                std::ifstream copy(*file, std::ios::binary);
                if (copy) ttf.assign(std::istreambuf_iterator<char>(copy), std::istreambuf_iterator<char>());
            }
        }
        if (ttf.empty()) {
            Log::Error("GuiFont: cannot read " + GuiFont::fontFile + "; using the built-in font");
            fallback = true;
            fallbackFont = atlas.AddFontDefault();
            Rebuild();
        }
        texture.filter = Texture::Filter::Bilinear;
        texture.wrap = Texture::Wrap::Clamp;
        texture.source = "GuiFontAtlas";
    }

    void Rebuild() {
        atlas.Build();
        unsigned char* pixels = nullptr;
        int w = 0, h = 0;
        atlas.GetTexDataAsRGBA32(&pixels, &w, &h);
        texture.width = w;
        texture.height = h;
        texture.pixels.assign(pixels, pixels + static_cast<std::size_t>(w) * h * 4);
        texture.Apply();
    }

    // The font returned may have been baked at another size, so callers scale it. Sizes are
    // clamped first: 200 shares the font of 128.
    ImFont* Get(int size) {
        size = std::clamp(size, GuiFont::minSize, GuiFont::maxBakedSize);
        if (fallback) return fallbackFont;
        if (auto it = fonts.find(size); it != fonts.end()) return it->second;
        if (static_cast<int>(fonts.size()) >= GuiFont::maxBakedSizes) {
            // On a tie the smaller size wins, since the map runs in ascending order and the
            // comparison is strict: with 12 and 16 baked, 14 gets 12.
            auto best = fonts.begin();
            for (auto it = fonts.begin(); it != fonts.end(); ++it)
                if (std::abs(it->first - size) < std::abs(best->first - size)) best = it;
            return best->second;
        }
        ImFontConfig cfg;
        // Every baked size reads the same ttf buffer, so the atlas must not take ownership and
        // free it.
        cfg.FontDataOwnedByAtlas = false;
        // Horizontal oversampling sharpens small text; large sizes do not
        // need it and would make the atlas several times bigger.
        cfg.OversampleH = size < 32 ? 2 : 1;
        cfg.OversampleV = 1;
        ImFont* font = atlas.AddFontFromMemoryTTF(ttf.data(), static_cast<int>(ttf.size()), static_cast<float>(size),
                                                  &cfg, glyphRanges);
        if (!font) {
            Log::Error("GuiFont: cannot use " + GuiFont::fontFile + "; using the built-in font");
            fallback = true;
            fonts.clear();
            atlas.Clear();
            fallbackFont = atlas.AddFontDefault();
            Rebuild();
            return fallbackFont;
        }
        fonts[size] = font;
        Rebuild();
        return font;
    }
};

GuiFont& GuiFont::Instance() {
    // The font file is read on the first call, so fontFile must be set before then to have an
    // effect.
    static GuiFont instance;
    return instance;
}

GuiFont::GuiFont() : impl(std::make_unique<Impl>()) {}
GuiFont::~GuiFont() = default;

Texture& GuiFont::AtlasTexture() { return impl->texture; }
int GuiFont::BakedSizeCount() const { return static_cast<int>(impl->fonts.size()); }
void* GuiFont::FontHandle(int size) { return impl->Get(size); }
void* GuiFont::AtlasHandle() { return &impl->atlas; }

GuiFont::Layout GuiFont::LayoutText(std::string_view text, int size, float wrapWidth) {
    Layout out;
    const ImFont* font = impl->Get(size);
    const float px = static_cast<float>(std::max(size, minSize));
    // Only the lower bound is applied to px, so a size of 200 uses the 128 font at a scale of
    // 1.5625.
    const float scale = px / font->FontSize;
    const bool wrap = wrapWidth > 0.0f;
    const char* const begin = text.data();
    const char* const end = begin + text.size();
    auto widthOf = [&](const char* b, const char* e) { return font->CalcTextSizeA(px, FLT_MAX, 0.0f, b, e).x; };
    auto add = [&](const char* b, const char* e) {
        const float w = b < e ? widthOf(b, e) : 0.0f;
        out.lines.push_back(Line{static_cast<std::size_t>(b - begin), static_cast<std::size_t>(e - begin), w});
    };

    const char* s = begin;
    while (s < end) {
        if (*s == '\n') {   // an empty line
            add(s, s);
            ++s;
            continue;
        }
        const char* eol;
        if (wrap) {
            // The wrap search does not stop at a line break: give it one line.
            const char* nl = static_cast<const char*>(std::memchr(s, '\n', static_cast<std::size_t>(end - s)));
            const char* lineLimit = nl ? nl : end;
            eol = font->CalcWordWrapPositionA(scale, s, lineLimit, wrapWidth);
            // When not even one character fits, one is taken anyway, whole, or the loop would
            // never advance.
            if (eol <= s) eol = std::min(lineLimit, s + Utf8Length(static_cast<unsigned char>(*s)));
            if (eol > lineLimit) eol = lineLimit;
        } else {
            eol = static_cast<const char*>(std::memchr(s, '\n', static_cast<std::size_t>(end - s)));
            if (!eol) eol = end;
        }
        const char* lineEnd = eol;
        if (lineEnd > s && lineEnd[-1] == '\r') --lineEnd;
        add(s, lineEnd);
        s = eol;
        // Only blanks at a soft wrap are skipped here: at a hard break s is on the newline, so the
        // next line keeps its indentation.
        if (wrap)
            while (s < end && (*s == ' ' || *s == '\t')) ++s;
        // The break that ended this line is consumed, so "a\n\nb" gives three lines, 42 pixels
        // high at size 14, and a final newline adds none.
        if (s < end && *s == '\n') ++s;
        else if (s < end && *s == '\r' && s + 1 < end && s[1] == '\n') s += 2;
    }
    if (out.lines.empty()) add(begin, begin);
    for (const Line& l : out.lines) out.size.x = std::max(out.size.x, l.width);
    out.size.y = px * static_cast<float>(out.lines.size());
    return out;
}

} // namespace engine
