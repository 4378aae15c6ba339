/*
 * Runs each fade as a coroutine that moves the group's alpha frame by frame. In and Out first stop
 * a fade still running, so that two sequences do not write alpha at once, then start their own
 * with the resolved duration. They pass the time on unresolved to ScreenFade and return its wait
 * object.
 */
#include "toolbox/presentation/UIScreenFade.h"

#include <algorithm>

#include "engine/core/Node.h"
#include "engine/core/Time.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "toolbox/presentation/Menu.h"

namespace ostrane::toolbox {

void UIScreenFade::Awake() {
    ScreenFade::Awake();
    canvasGroup = node->GetComponent<engine::CanvasGroup>();
    image = node->GetComponent<engine::Image>();
    if (image) image->color = m_fadeColor;
    if (auto* rt = node->GetComponent<engine::RectTransform>()) {
        rt->anchorMin = {0.0f, 0.0f};
        rt->anchorMax = {1.0f, 1.0f};
        ostrane::uisystem::Menu::Align(rt);
    }
}

engine::Sequence UIScreenFade::Fade(float duration, float start, float end) {
    // Pointer handling switches when the fade starts, so the group stops catching the pointer
    // while a fade-in is still visible.
    if (end >= 1.0f) {
        if (image) image->enabled = true;
        if (canvasGroup) canvasGroup->interactable = canvasGroup->blocksRaycasts = true;
    } else if (canvasGroup) {
        canvasGroup->interactable = canvasGroup->blocksRaycasts = false;
    }
    float t = 0.0f;
    for (;;) {
        const float d = engine::Time::timeScale == 1.0f ? engine::Time::deltaTime : engine::Time::unscaledDeltaTime;
        // A duration of 0 or less reaches the end in the first pass, without waiting for a frame.
        t = duration > 0.0f ? std::clamp(t + d / duration, 0.0f, 1.0f) : 1.0f;
        // At t = 0.25 h is 0.156: alpha is then 0.156 in a fade-out and 0.844 in a fade-in.
        const float h = t * t * (3.0f - 2.0f * t);
        if (canvasGroup) canvasGroup->alpha = start + (end - start) * h;
        if (t >= 1.0f) break;
        co_await engine::NextFrame();
    }
    if (end <= 0.0f && image) image->enabled = false;
}

engine::WaitForSeconds UIScreenFade::In(bool fadeVolume, float t) {
    if (fade) StopSequence(fade);
    fade = StartSequence(Fade(Resolve(t), 1.0f, 0.0f));
    return ScreenFade::In(fadeVolume, t);
}

engine::WaitForSeconds UIScreenFade::Out(bool fadeVolume, float t) {
    if (fade) StopSequence(fade);
    fade = StartSequence(Fade(Resolve(t), 0.0f, 1.0f));
    return ScreenFade::Out(fadeVolume, t);
}

} // namespace ostrane::toolbox
