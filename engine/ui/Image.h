#pragma once
// ---------------------------------------------------------------------------
// Image: a texture (or, without one, a solid colour) stretched over the
// element's rectangle, tinted by color. fillAmount < 1 shows only part of
// it: Horizontal fills from the left (origin 0) or the right (origin 1),
// Vertical from the bottom (origin 0) or the top (origin 1).
// Scene fields: "sprite" (resource path), "color", "fillAmount",
// "fillMethod" (0 none, 1 horizontal, 2 vertical), "fillOrigin", "raycastTarget".
// ---------------------------------------------------------------------------
#include <memory>
#include <string>

#include "engine/render/Texture.h"
#include "engine/ui/Graphic.h"

namespace engine {

class Image : public Graphic {
public:
    enum class FillMethod : int { None = 0, Horizontal = 1, Vertical = 2 };

    std::string spritePath;             // loaded at Awake
    std::shared_ptr<Texture> texture;   // nullptr: solid colour
    FillMethod fillMethod = FillMethod::None;
    int fillOrigin = 0;
    float fillAmount = 1.0f;            // 0..1

    // The part of rect that shows and its texture coordinates.
    void FilledRect(const Rect& rect, Rect& shown, Rect& uv) const;

    void Awake() override;
    void Draw(const Rect& rect, float alpha, float scale) override;
};

} // namespace engine
