/*
 * Draws a texture, or a shared white pixel, cut down to the filled part of a rectangle. The
 * rectangle and its texture coordinates shrink by the same fraction, so the picture is cropped
 * rather than squeezed.
 */
#include "engine/ui/Image.h"

#include <algorithm>

#include "engine/gui/GUI.h"

namespace engine {

namespace {
// The texture of untextured images: one white pixel, tinted by the colour.
const Texture* White() {
    static const Texture* white = [] {
        auto* t = new Texture(1, 1);
        t->SetPixel(0, 0, glm::vec4(1.0f));
        t->source = "ui/white";
        return t;
    }();
    return white;
}
} // namespace

void Image::Awake() {
    // A texture already set by code takes precedence over the path.
    if (!texture && !spritePath.empty()) texture = Texture::Load(spritePath);
}

void Image::FilledRect(const Rect& rect, Rect& shown, Rect& uv) const {
    shown = rect;
    uv = Rect{0.0f, 0.0f, 1.0f, 1.0f};
    const float f = std::clamp(fillAmount, 0.0f, 1.0f);
    if (fillMethod == FillMethod::Horizontal) {
        shown.width = rect.width * f;
        uv.width = f;
        if (fillOrigin == 1) {
            shown.x = rect.xMax() - shown.width;
            uv.x = 1.0f - f;
        }
    } else if (fillMethod == FillMethod::Vertical) {
        // GUI y grows downwards, texture v upwards.
        shown.height = rect.height * f;
        uv.height = f;
        if (fillOrigin == 1) {
            uv.y = 1.0f - f;
        } else {
            // Filling from the bottom lowers the top edge: at y 0, height 100 and f = 0.25, y 75
            // to 100 shows v 0 to 0.25.
            shown.y = rect.yMax() - shown.height;
        }
    }
}

void Image::Draw(const Rect& rect, float alpha, float /*scale*/) {
    Rect shown, uv;
    FilledRect(rect, shown, uv);
    if (shown.width <= 0.0f || shown.height <= 0.0f) return;
    GUI::color = glm::vec4(glm::vec3(color), color.a * alpha);
    GUI::DrawTextureWithTexCoords(shown, texture ? texture.get() : White(), uv);
}

} // namespace engine
