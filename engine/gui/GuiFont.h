#pragma once
// ---------------------------------------------------------------------------
// GuiFont: the GUI's one typeface (DejaVu Sans) as a glyph atlas, for text
// measuring and drawing. Sizes are whole pixels; each size in use is baked
// into the atlas the first time it is asked for (up to maxBakedSizes; later
// sizes are drawn from the nearest baked one, scaled). Works without a
// window: the atlas is built on the CPU, and its pixels are an ordinary
// Texture that the GL backend uploads like any image.
//
// Line height equals the font size. A missing font file is logged once and
// the built-in fallback font is used instead, scaled.
// ---------------------------------------------------------------------------
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "engine/render/Texture.h"

namespace engine {

class GuiFont {
public:
    static constexpr int minSize = 1;            // pixels
    static constexpr int maxBakedSize = 128;     // pixels; larger sizes scale this one
    static constexpr int maxBakedSizes = 40;     // distinct sizes kept in the atlas

    static inline std::string fontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    // The same font in the content folder, read when fontFile is missing
    // (the web build packs it there).
    static constexpr const char* contentFont = "Fonts/DejaVuSans";

    // One line of laid-out text: bytes [begin, end) of the text and its width.
    struct Line {
        std::size_t begin = 0;
        std::size_t end = 0;
        float width = 0.0f;     // pixels, trailing blanks included
    };
    struct Layout {
        std::vector<Line> lines;   // at least one (an empty text is one empty line)
        glm::vec2 size{0.0f, 0.0f};   // widest line, lines × line height
    };

    static GuiFont& Instance();
    ~GuiFont();

    // Breaks `text` at newlines and, when wrapWidth > 0, between words so no
    // line is wider than wrapWidth (a word longer than a line is cut). Blanks
    // at a wrap point are dropped.
    Layout LayoutText(std::string_view text, int size, float wrapWidth);
    glm::vec2 Measure(std::string_view text, int size, float wrapWidth = 0.0f) {
        return LayoutText(text, size, wrapWidth).size;
    }

    // The atlas pixels; revision changes when a new size is baked.
    Texture& AtlasTexture();
    int BakedSizeCount() const;

    // For the draw-list builder (engine/gui .cpp files only): the ImFont*
    // for a size and the atlas (ImFontAtlas*), as opaque pointers.
    void* FontHandle(int size);
    void* AtlasHandle();

private:
    GuiFont();
    struct Impl;
    std::unique_ptr<Impl> impl;
};

} // namespace engine
