/*
 * Counts frames until updateInterval of unscaled time has passed, then shows their average rate
 * and starts again. Awake looks up the widgets, and Update skips whichever is missing.
 */
#include "toolbox/presentation/ShowFramerate.h"

#include <cmath>
#include <string>

#include "engine/core/Node.h"
#include "engine/core/Time.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace ostrane::toolbox::debugutility {

glm::vec4 ShowFramerate::ColorFor(float fps) {
    if (fps <= 20.0f) return {1, 0, 0, 0.5f};
    if (fps <= 30.0f) return {1, 235.0f / 255.0f, 4.0f / 255.0f, 0.5f};
    if (fps <= 40.0f) return {0, 0, 1, 0.5f};
    return {0, 1, 0, 0.5f};
}

void ShowFramerate::Awake() {
    panel = node->GetComponent<engine::Image>();
    if (node->ChildCount() > 0) text = node->Child(0)->GetComponent<engine::Text>();
    timeleft = updateInterval;
}

void ShowFramerate::Update() {
    timeleft -= engine::Time::unscaledDeltaTime;
    ++frames;
    if (timeleft > 0.0f) return;
    // Divides by the time really elapsed, overshoot included: 10 frames of 0.026 s leave timeleft
    // at -0.01, so 10 / 0.26 gives about 38.46, shown as 38 on blue.
    const float fps = static_cast<float>(frames) / (updateInterval - timeleft);
    shown = static_cast<int>(std::nearbyint(fps));   // halves to the even number
    if (text) text->text = std::to_string(shown);
    // Uses the unrounded rate, so 20.4 reads as 20 but is yellow.
    panelColor = ColorFor(fps);
    if (panel) panel->color = panelColor;
    frames = 0;
    timeleft = updateInterval;
}

} // namespace ostrane::toolbox::debugutility
