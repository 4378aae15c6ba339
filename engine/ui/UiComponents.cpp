/*
 * Ties the names used in scene files to the members of the retained interface components, and adds
 * one animation property. Each Type call names a component and the chained calls list what can be
 * reached by name. The strings are separate from the C++ names, so renaming a member leaves scene
 * files valid, while changing a string does not.
 */
#include "engine/ui/UiComponents.h"

#include "engine/anim/AnimationClip.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Node.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace engine {

void RegisterUiComponents() {
    ComponentRegistry::Type<Canvas>("Canvas")
        .Field("scaleMode", &Canvas::scaleMode)
        .Field("referenceResolution", &Canvas::referenceResolution)
        .Field("matchWidthOrHeight", &Canvas::matchWidthOrHeight)
        .Field("scaleFactor", &Canvas::scaleFactor)
        .Field("depth", &Canvas::depth);
    // Only the settings are listed; rect, screenRect, parentSize and laidOut are results that
    // Canvas::Layout overwrites.
    ComponentRegistry::Type<RectTransform>("RectTransform")
        .Field("anchorMin", &RectTransform::anchorMin)
        .Field("anchorMax", &RectTransform::anchorMax)
        .Field("pivot", &RectTransform::pivot)
        .Field("anchoredPosition", &RectTransform::anchoredPosition)
        .Field("sizeDelta", &RectTransform::sizeDelta);
    ComponentRegistry::Type<CanvasGroup>("CanvasGroup")
        .Field("alpha", &CanvasGroup::alpha)
        .Field("interactable", &CanvasGroup::interactable)
        .Field("blocksRaycasts", &CanvasGroup::blocksRaycasts);
    // The sprite field fills in the path, not the texture. Image::Awake does the loading, so the
    // path must be set before it runs.
    ComponentRegistry::Type<Image>("Image")
        .Field("sprite", &Image::spritePath)
        .Field("color", &Image::color)
        .Field("raycastTarget", &Image::raycastTarget)
        .Field("fillMethod", &Image::fillMethod)
        .Field("fillOrigin", &Image::fillOrigin)
        .Field("fillAmount", &Image::fillAmount);
    ComponentRegistry::Type<Text>("Text")
        .Field("text", &Text::text)
        .Field("fontSize", &Text::fontSize)
        .Field("alignment", &Text::alignment)
        .Field("color", &Text::color)
        .Field("wordWrap", &Text::wordWrap)
        .Field("raycastTarget", &Text::raycastTarget);
    // The hover, press and click count state is left out, and Click is registered so that it can
    // be called by name.
    ComponentRegistry::Type<Button>("Button")
        .Field("interactable", &Button::interactable)
        .Field("normalColor", &Button::normalColor)
        .Field("highlightedColor", &Button::highlightedColor)
        .Field("pressedColor", &Button::pressedColor)
        .Field("disabledColor", &Button::disabledColor)
        .Field("onClick", &Button::onClick)
        .Method("Click", &Button::Click);
    // A node without a CanvasGroup is left alone, and the value is stored without clamping.
    AnimationClip::RegisterProperty("alpha", [](Node& n, float v) {
        if (auto* g = n.GetComponent<CanvasGroup>()) g->alpha = v;
    });
}

} // namespace engine
