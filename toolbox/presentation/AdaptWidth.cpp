/*
 * Derives a width or a scale from the reference rectangle on each Resize; in width mode, listeners
 * hear only of changes.
 */
#include "toolbox/presentation/AdaptWidth.h"

#include <algorithm>

#include "engine/core/Node.h"
#include "engine/ui/RectTransform.h"

namespace ostrane::uisystem {

engine::RectTransform* AdaptWidth::targetTransform() {
    if (!m_targetTransform) m_targetTransform = node->GetComponent<engine::RectTransform>();
    return m_targetTransform;
}

void AdaptWidth::Resize() {
    auto* ref = referenceRect ? referenceRect->GetComponent<engine::RectTransform>() : nullptr;
    if (!ref) return;
    const float w = ref->rect.width;
    if (adaptType == AdaptType::Scale && scaleTransform) {
        // With maxWidth 500, a reference 250 wide gives scale 0.5; a wider one than 500 stays at
        // 1.
        const float s = w > maxWidth ? 1.0f : std::clamp(w / maxWidth, 0.0f, 1.0f);
        scaleTransform->localScale = glm::vec3(s);
        return;
    }
    // At factor 0.8, 400 gives 320, while 700 gives 560 and is cut to a maxWidth of 500. A fixed
    // value of 20 takes 40 off, one margin per side.
    const float target = factorType == FactorType::Percent ? w * scaleFactor : w - 2.0f * fixedValue;
    const float width = std::min(maxWidth, target);
    if (width == lastWidth) return;
    lastWidth = width;
    if (auto* t = targetTransform()) t->SetSizeWithCurrentAnchors(engine::RectTransform::Axis::Horizontal, width);
    InvokeChange();
}

void AdaptWidth::InvokeChange() {
    if (lastWidth != -1.0f) onChange.Invoke(lastWidth * factor);
}

} // namespace ostrane::uisystem
