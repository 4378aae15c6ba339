#pragma once
// ---------------------------------------------------------------------------
// DrawCommand: one thing the repaint pass draws: an image, a solid
// rectangle or a block of text, with the GUI depth it was drawn at. The
// backend draws them in list order; GUI::DrawCommands() is sorted so that
// greater depth comes first (behind), call order within one depth.
// ---------------------------------------------------------------------------
#include <cstddef>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/gui/Rect.h"
#include "engine/render/Texture.h"

namespace engine {

struct DrawCommand {
    enum class Kind : int { Image = 0, Fill = 1, Text = 2 };

    // One line of a text block, as bytes [begin, end) of text.
    struct TextLine {
        std::size_t begin = 0;
        std::size_t end = 0;
        glm::vec2 position{0.0f, 0.0f};   // top-left of the line, GUI pixels
        float width = 0.0f;               // pixels
    };

    Kind kind = Kind::Image;
    Rect rect;                            // GUI pixels; for text the box its lines cover
    Rect uv{0.0f, 0.0f, 1.0f, 1.0f};      // image: texture coordinates (u, v, du, dv), v up
    const Texture* texture = nullptr;     // image only; alive until the end of the frame
    glm::vec4 color{1.0f, 1.0f, 1.0f, 1.0f};   // RGBA 0-1, the tint already applied
    Rect clip{-1e6f, -1e6f, 2e6f, 2e6f};  // nothing shows outside (scroll views)
    int depth = 0;                        // GUI::depth when it was drawn
    bool alphaBlend = true;               // false: the image's own alpha is ignored

    // Text only.
    std::string text;
    int fontSize = 0;                     // pixels
    std::vector<TextLine> lines;
};

} // namespace engine
