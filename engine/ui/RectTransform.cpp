/*
 * Places a rectangle from its anchors, and translates edge offsets to and from anchoredPosition
 * and sizeDelta.
 */
#include "engine/ui/RectTransform.h"

namespace engine {

Rect RectTransform::Compute(const Rect& parent) const {
    const glm::vec2 pmin(parent.x, parent.y), psize(parent.width, parent.height);
    const glm::vec2 boxMin = pmin + anchorMin * psize;
    const glm::vec2 boxMax = pmin + anchorMax * psize;
    const glm::vec2 size = (anchorMax - anchorMin) * psize + sizeDelta;
    const glm::vec2 pivotPoint = boxMin + (boxMax - boxMin) * pivot + anchoredPosition;
    const glm::vec2 min = pivotPoint - pivot * size;
    return Rect{min.x, min.y, size.x, size.y};
}

glm::vec2 RectTransform::OffsetMin() const {
    return anchoredPosition - sizeDelta * pivot;
}

glm::vec2 RectTransform::OffsetMax() const {
    return anchoredPosition + sizeDelta * (glm::vec2(1.0f) - pivot);
}

// Moves the lower-left corner alone: with pivot 0.5 and a delta of 10 the size shrinks by 10 and
// the position moves by 5, so OffsetMax stays the same.
void RectTransform::SetOffsetMin(glm::vec2 offset) {
    const glm::vec2 delta = offset - OffsetMin();
    sizeDelta -= delta;
    anchoredPosition += delta * (glm::vec2(1.0f) - pivot);
}

void RectTransform::SetOffsetMax(glm::vec2 offset) {
    const glm::vec2 delta = offset - OffsetMax();
    sizeDelta += delta;
    anchoredPosition += delta * pivot;
}

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
    const int i = axis == Axis::Horizontal ? 0 : 1;
    // parentSize is zero until the first layout, so before then the anchors contribute nothing and
    // sizeDelta becomes the full size.
    sizeDelta[i] = size - (anchorMax[i] - anchorMin[i]) * parentSize[i];
}

} // namespace engine
