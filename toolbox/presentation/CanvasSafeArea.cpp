/*
 * Turns the safe area in pixels into anchor fractions of the screen. Set skips an unchanged area,
 * and ApplySafeArea records the area before writing the anchors.
 */
#include "toolbox/presentation/CanvasSafeArea.h"

#include <cmath>

#include "engine/core/Node.h"
#include "engine/input/Input.h"
#include "engine/platform/Platform.h"
#include "engine/ui/RectTransform.h"

namespace ostrane::toolbox::ui {

void CanvasSafeArea::Awake() { baseRect = node->GetComponent<engine::RectTransform>(); }

void CanvasSafeArea::Set() {
    const glm::vec4 sa = engine::Input::SafeArea();
    if (sa == lastSafeArea) return;
    // No Apple device runs this build: excludeAppleDevices never applies.
    ApplySafeArea(sa);
}

glm::vec4 CanvasSafeArea::AnchorsFor(glm::vec4 sa, float W, float H, int borders, float reduce) {
    const bool up = borders & Up, down = borders & Down, left = borders & Left, right = borders & Right;
    // With x 100, width 800 and W 1000, both borders give 0.1 to 0.9; dropping Left gives 0 to
    // 0.9, dropping Right 0.1 to 1.
    float width = left ? sa.z : sa.z + sa.x;
    if (!right) width += W - sa.z - sa.x;
    float height = down ? sa.w : sa.w + sa.y;
    if (!up) height += H - sa.w - sa.y;
    // Scales only a height short of the full screen; the lower edge stays, so just the upper one
    // moves.
    if (std::nearbyint(height) < H) height *= 1.0f + reduce;   // nearbyint: halves to even
    const float x0 = left ? sa.x : 0.0f;
    const float y0 = down ? sa.y : 0.0f;
    return {x0 / W, y0 / H, (x0 + width) / W, (y0 + height) / H};
}

void CanvasSafeArea::ApplySafeArea(glm::vec4 sa) {
    // Returning before lastSafeArea is stored lets the next Set try again.
    if (!baseRect || std::isnan(sa.x)) return;
    lastSafeArea = sa;
    const glm::vec4 a = AnchorsFor(sa, static_cast<float>(engine::Input::screenWidth),
                                   static_cast<float>(engine::Input::screenHeight), activeBorders, reduceHeightFactor);
    baseRect->anchorMin = {a.x, a.y};
    baseRect->anchorMax = {a.z, a.w};
}

} // namespace ostrane::toolbox::ui
