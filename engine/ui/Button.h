#pragma once
// ---------------------------------------------------------------------------
// Button: a pressable element. A press and release of the primary pointer
// button over it clicks it (onClick); while hovered or held its graphic
// (the Graphic on the same node) is tinted. Not interactable (itself or
// through a CanvasGroup above) it ignores the pointer and shows disabledColor.
// Scene fields: "interactable", "onClick" (event list), the four colours.
// The button's node name is its name for scripted input ("@Name").
// ---------------------------------------------------------------------------
#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/EventList.h"
#include "engine/ui/PointerHandler.h"

namespace engine {

class Button : public Component, public PointerHandler {
public:
    bool interactable = true;
    glm::vec4 normalColor{1.0f, 1.0f, 1.0f, 1.0f};
    glm::vec4 highlightedColor{0.96f, 0.96f, 0.96f, 1.0f};
    glm::vec4 pressedColor{0.78f, 0.78f, 0.78f, 1.0f};
    glm::vec4 disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
    EventList<> onClick;

    // --- State ----------------------------------------------------------------
    bool hovered = false;
    bool pressed = false;
    int clickCount = 0;
    // This button and every CanvasGroup above it are interactable.
    bool IsInteractable() const;
    // The tint its graphic gets now.
    glm::vec4 CurrentTint() const;
    // A click by code (the back key): fires onClick.
    void Click();

    void OnPointerEnter() override { hovered = true; }
    void OnPointerExit() override { hovered = false; pressed = false; }
    void OnPointerDown() override { pressed = true; }
    void OnPointerUp() override { pressed = false; }
    void OnPointerClick() override { Click(); }
    bool HandlesPointer() const override { return IsInteractable() && IsActiveAndEnabled(); }
};

} // namespace engine
