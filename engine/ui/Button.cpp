/*
 * Works out from the node and its ancestors whether the button may react, and picks one tint from
 * that and the pointer flags.
 */
#include "engine/ui/Button.h"

#include "engine/core/Node.h"
#include "engine/ui/CanvasGroup.h"

namespace engine {

bool Button::IsInteractable() const {
    if (!interactable) return false;
    for (const Node* n = node; n; n = n->Parent())
        for (auto& c : n->Components())
            if (auto* g = dynamic_cast<const CanvasGroup*>(c.get()); g && g->enabled && !g->interactable) return false;
    return true;
}

glm::vec4 Button::CurrentTint() const {
    // The order is a priority: disabled wins over pressed, and pressed over hovered.
    if (!IsInteractable()) return disabledColor;
    if (pressed) return pressedColor;
    if (hovered) return highlightedColor;
    return normalColor;
}

void Button::Click() {
    ++clickCount;
    onClick.Invoke();
}

} // namespace engine
