/*
 * Turns animation values and the screen size into rectangles, centres and font sizes for the
 * overlay, and picks the scene to load next. Nothing is kept between calls. The slide from
 * PanelSlide, once clamped to 0..1, goes to both PanelRect and ButtonRect, so panel and button
 * move together. InjuryEntry likewise yields the reference point and scale that Damage expands
 * into the parts of one entry.
 */
#include "game/ResultsOverlay.h"

#include <algorithm>

#include "game/Utility.h"

float ResultsOverlay::PanelSlide(bool isCrashed, float damageNumber, float crashFaderCos, float showDamageCos) {
    // The factor 5 pushes the panel out by the time the eased crash clock
    // reaches 0.2; after an uninjured crash it stays out.
    if (!isCrashed || damageNumber == 0.0f) return 5.0f * crashFaderCos;
    return 1.0f - showDamageCos;
}

engine::Rect ResultsOverlay::PanelRect(float W, float H, float s) {
    // At s = 0 the panel starts at W - 0.33H and is 0.38H wide, so 0.05H hangs over the right
    // edge; at s = 1 its left edge is exactly W.
    return engine::Rect{W - 0.33f * H * (1.0f - s), 0.684f * H, 0.38f * H, 0.38f * H};
}

glm::vec2 ResultsOverlay::ButtonCentre(float W, float H, float s) {
    // The 0.28H button is fully out at s = 1: its centre is at W + 0.18H, so its left edge is at W
    // + 0.04H.
    return {W - 0.146f * H + 0.326f * H * s, 0.86f * H};
}

engine::Rect ResultsOverlay::ButtonRect(float W, float H, float s) {
    const glm::vec2 c = ButtonCentre(W, H, s);
    return Utility::QuadRect(c.x, c.y, ButtonSize(H), 1.0f);
}

glm::vec2 ResultsOverlay::PlaneCentre(float W, float H, float k) {
    const float x0 = W - 0.159f * H;
    const float y0 = 0.66f * H;
    return {x0 + (0.67f * W - x0) * k, y0 + (0.944f * H - y0) * k};
}

float ResultsOverlay::AlphaNum(float damageNumber) { return std::clamp((damageNumber - 1.0f) / 3.0f, 0.0f, 1.0f); }

ResultsOverlay::Entry ResultsOverlay::InjuryEntry(float H, float damageNumber, int j, float c) {
    const float a = AlphaNum(damageNumber);
    // One injury gives a spacing of 0.31H from a top of 0.18H; four give 0.24H from -0.02H, which
    // puts the last entry (j = 3) at 0.70H.
    const float hSpace = (0.31f - 0.07f * a) * H;
    Entry e;
    e.posX = (-0.3f + 0.315f * std::clamp(c, 0.0f, 1.0f)) * H;
    e.posY = hSpace * static_cast<float>(j) + (0.18f - 0.2f * a) * H;
    e.dim = (0.31f - 0.02f * a) * H;
    return e;
}

ResultsOverlay::DamageRects ResultsOverlay::Damage(float posX, float posY, float d) {
    DamageRects r;
    r.panel = engine::Rect{posX + 0.32f * d, posY + 0.08f * d, 3.04f * d, 0.83f * d};
    r.title = engine::Rect{posX + d, posY + 0.12f * d, 2.21f * d, 0.83f * d};
    r.underline = engine::Rect{posX + 0.85f * d, posY + 0.31f * d, 2.28f * d, 0.015f * d};
    r.hint = engine::Rect{posX + 1.02f * d, posY + 0.34f * d, 2.23f * d, 0.83f * d};
    r.icon = engine::Rect{posX + 0.33f * d, posY + 0.13f * d, 0.73f * d, 0.73f * d};
    // Truncation shows here: d = 279 gives 44.64, so the title is 44 pixels, and the hint's 40.455
    // becomes 40.
    r.titleFontSize = FontSize(0.16f * d);
    r.hintFontSize = FontSize(0.145f * d);
    return r;
}

ResultsOverlay::SuccessRects ResultsOverlay::Success(float H, int version) {
    const float screenPosX = 0.09f * H;
    const float screenPosY = 0.16f * H;
    const float screenDimX = 0.96f * H;
    const float screenDimY = 0.76f * H;
    const float midWinPos = screenPosX + screenDimX / 2.0f;
    const float imgDim = 0.23f * H;
    const bool choice = version >= 1;

    SuccessRects r;
    r.window = engine::Rect{screenPosX, screenPosY, screenDimX, screenDimY};
    r.picture = engine::Rect{midWinPos - imgDim / 2.0f, screenPosY - 0.15f * H, imgDim, imgDim};
    r.firstText = engine::Rect{screenPosX, screenPosY + (choice ? 0.116f : 0.09f) * H, screenDimX, screenDimY};
    r.secondText = engine::Rect{screenPosX, screenPosY + (choice ? 0.28f : 0.25f) * H, screenDimX, screenDimY};
    const float buttonH = 0.48f * H;
    const float buttonDist = 0.15f * H;
    // The centres lie at 0.42H and 0.72H across. Even at 1.1 times 0.23H the two images keep a gap
    // of about 0.047H and end above the Next button.
    r.scenarioA = {midWinPos - buttonDist, screenPosY + buttonH};
    r.scenarioB = {midWinPos + buttonDist, screenPosY + buttonH};
    r.scenarioDim = 0.23f * H;
    r.next = engine::Rect{midWinPos - 0.22f * H, screenPosY + 0.62f * H, 0.44f * H, 0.11f * H};
    r.windowFontSize = FontSize(0.033f * H);
    r.textFontSize = FontSize(0.05f * H);
    r.scenarioFontSize = FontSize(0.03f * H);
    r.nextFontSize = FontSize(0.07f * H);
    return r;
}

engine::Rect ResultsOverlay::ScenarioRect(glm::vec2 centre, float side) {
    return Utility::QuadRect(centre.x, centre.y, side, 1.0f);
}

std::string ResultsOverlay::NextScene(int version, int scenarioActivated, int gender) {
    // Version 0 ignores scenarioActivated; for other versions it alone decides whether the suffix
    // is added.
    const bool secondScenario = version == 0 || scenarioActivated != 0;
    const std::string avatar = gender == 1 ? "Altuvo_Male" : "Altuvo_Female";
    return secondScenario ? avatar + "_Alt" : avatar;
}
