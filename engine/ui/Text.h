#pragma once
// ---------------------------------------------------------------------------
// Text: a label in the element's rectangle. fontSize is in canvas units
// (scaled to pixels with the canvas and node scales, truncated).
// Scene fields: "text", "fontSize", "alignment" (TextAnchor), "color", "wordWrap".
// ---------------------------------------------------------------------------
#include <string>

#include "engine/gui/TextAnchor.h"
#include "engine/ui/Graphic.h"

namespace engine {

class Text : public Graphic {
public:
    Text() { raycastTarget = false; }
    std::string text;
    float fontSize = 24.0f;
    TextAnchor alignment = TextAnchor::MiddleCenter;
    bool wordWrap = true;

    void Draw(const Rect& rect, float alpha, float scale) override;
};

} // namespace engine
