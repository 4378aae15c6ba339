#pragma once
// ---------------------------------------------------------------------------
// RectTransform: the rectangle of a retained interface element, laid out in
// its parent's rectangle (the canvas for a top element) in canvas units,
// x to the right and y UP from the parent's lower-left corner.
//
//   anchor box  = parent.min + anchorMin * parent.size .. parent.min + anchorMax * parent.size
//   size        = (anchorMax - anchorMin) * parent.size + sizeDelta
//   pivot point = lerp(anchor box min, anchor box max, pivot) + anchoredPosition
//   rect.min    = pivot point - pivot * size
// so offsetMin = rect.min - anchor box min and offsetMax = rect.max - anchor
// box max. The node's localScale (x, y) scales the element and its children
// about the pivot point when drawn and hit-tested; the layout itself (rect)
// is unscaled.
// ---------------------------------------------------------------------------
#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/gui/Rect.h"

namespace engine {

class RectTransform : public Component {
public:
    enum class Axis : int { Horizontal = 0, Vertical = 1 };

    // --- Settings -------------------------------------------------------------
    glm::vec2 anchorMin{0.5f, 0.5f};
    glm::vec2 anchorMax{0.5f, 0.5f};
    glm::vec2 pivot{0.5f, 0.5f};
    glm::vec2 anchoredPosition{0.0f, 0.0f};   // canvas units
    glm::vec2 sizeDelta{100.0f, 100.0f};      // canvas units

    // --- Offsets from the anchor box ------------------------------------------
    glm::vec2 OffsetMin() const;
    glm::vec2 OffsetMax() const;
    void SetOffsetMin(glm::vec2 offset);
    void SetOffsetMax(glm::vec2 offset);
    // The size along an axis, keeping the anchors (uses the parent's size of the last layout).
    void SetSizeWithCurrentAnchors(Axis axis, float size);

    // --- Layout -----------------------------------------------------------
    // The rectangle in parent of this element (x, y = lower-left, y up).
    Rect Compute(const Rect& parent) const;

    // Results of the last layout of its canvas.
    Rect rect;            // canvas units, y up from the canvas's lower-left corner, unscaled
    Rect screenRect;      // GUI pixels (origin top left, y down), scales applied
    glm::vec2 parentSize{0.0f, 0.0f};
    bool laidOut = false;
};

} // namespace engine
