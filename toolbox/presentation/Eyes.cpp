/*
 * Runs two endless timers and a turn per frame over one pair of eyes. Start launches the blink
 * loop and the glance loop, then opens the eyes. The glance loop only replaces lookOffsetRotation,
 * which RepositionEyes picks up through lookDirection in LateUpdate. Blink, Open and Close write
 * the same blend shape through tweens owned by this node, and blinkLoop holds the id of the blink
 * timer, or 0 for none.
 */
#include "toolbox/presentation/Eyes.h"

#include <algorithm>

#include "engine/core/Node.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/render/MeshRenderer.h"
#include "engine/tween/Tween.h"
#include "toolbox/presentation/TransformPose.h"

namespace ostrane::toolbox::bodysimulation {

namespace {
float Clamp01(float a) { return std::clamp(a, 0.0f, 1.0f); }
} // namespace

void Eyes::arousal(float value) { m_arousal = Clamp01(value); }
// Arousal 0 gives 1 and arousal 1 gives 0.5, so a pause of 5 to 7 seconds shrinks to 2.5 to 3.5.
// The field is public, hence the second clamp.
float Eyes::TimeFactor() const { return 1.0f - 0.5f * Clamp01(m_arousal); }
float Eyes::AngleFactor() const { return 1.0f + Clamp01(m_arousal); }

glm::vec3 Eyes::lookDirection() const {
    const glm::vec3 f = lookRef ? lookRef->Forward() : glm::vec3(0.0f, 0.0f, 1.0f);
    return lookOffsetRotation * f;
}

void Eyes::Awake() {
    if (leftEye) leftEyeRotation = leftEye->GetRotation();
    if (rightEye) rightEyeRotation = rightEye->GetRotation();
}

void Eyes::Start() {
    // Scene references are set after Awake: take the eyes' rotations again.
    Awake();
    StartBlinkLoop();
    StartChangeLookOffsetLoop();
    Open();
}

engine::MeshRenderer* Eyes::Face() {
    // Looked up on first use and kept; a renderer marked destroyed is dropped, so the next call
    // searches the node again. Callers must expect null.
    if (!skinnedMeshRenderer && skinnedMeshRendererNode) skinnedMeshRenderer = skinnedMeshRendererNode->GetComponent<engine::MeshRenderer>();
    if (skinnedMeshRenderer && skinnedMeshRenderer->destroyed) skinnedMeshRenderer = nullptr;
    return skinnedMeshRenderer;
}

engine::Sequence Eyes::BlinkLoop() {
    while (true) {
        // The pause is drawn anew each round, so a change of arousal or range counts from the next
        // pause on.
        co_await engine::WaitForSeconds(engine::Random::Range(blinkDurationRange.x, blinkDurationRange.y) * TimeFactor());
        Blink();
    }
}

engine::Sequence Eyes::LookOffsetLoop() {
    while (true) {
        co_await engine::WaitForSeconds(engine::Random::Range(offsetSightChangeDuration.x, offsetSightChangeDuration.y) *
                                        TimeFactor());
        ChangeLookOffset();
    }
}

void Eyes::StartBlinkLoop() {
    // Ends a loop already running, so that repeated calls never leave two blinking at once.
    StopBlinkLoop();
    blinkLoop = StartSequence(BlinkLoop());
}

void Eyes::StopBlinkLoop() {
    if (blinkLoop) StopSequence(blinkLoop);
    blinkLoop = 0;
}

void Eyes::StartChangeLookOffsetLoop() { StartSequence(LookOffsetLoop()); }

void Eyes::ChangeLookOffset() {
    const float r1 = engine::Random::Range(-maxOffset, maxOffset);
    const float r2 = engine::Random::Range(-maxOffset, maxOffset);
    const float fa = AngleFactor();
    // With maxOffset 10 and arousal 1 each angle lies within 20 degrees either way.
    lookOffsetRotation = glm::angleAxis(glm::radians(r1 * fa), glm::vec3(1, 0, 0)) *
                         glm::angleAxis(glm::radians(r2 * fa), glm::vec3(0, 1, 0));
}

// The blink tweens belong to this node, so they end with it and Open and
// Close can stop a blink under way.
void Eyes::Blink() {
    engine::MeshRenderer* face = Face();
    if (!face) return;
    const int id = blinkBlendId;
    const float from = blinkRange.x, to = blinkRange.y, d = blinkDuration;
    engine::Node* owner = node;
    auto write = [face, id](float v) { face->SetBlendShapeWeight(id, v); };
    // The way back starts only when the closing tween completes, so a blink lasts twice
    // blinkDuration, 0.4 seconds by default.
    engine::Tween::Value(from, to, d, engine::Ease::InOutQuart, write,
                         {.owner = owner, .onComplete = [=] {
                              engine::Tween::Value(to, from, d, engine::Ease::InOutQuart, write, {.owner = owner});
                          }});
}

void Eyes::TweenBlinkTo(float to, bool restartLoop) {
    // The timer and any blink under way must end first, or they would write the same weight during
    // the move. After Close the timer stays off until Open or StartBlinkLoop.
    StopBlinkLoop();
    engine::Tween::Cancel(node);
    engine::MeshRenderer* face = Face();
    if (!face) {
        if (restartLoop) StartBlinkLoop();
        return;
    }
    const int id = blinkBlendId;
    engine::Tween::Options options{.owner = node};
    if (restartLoop) options.onComplete = [this] { StartBlinkLoop(); };
    // Starts from the present weight, so a blink cut off halfway continues without a jump.
    engine::Tween::Value(face->GetBlendShapeWeight(id), to, 2.0f * blinkDuration, engine::Ease::InOutQuart,
                         [face, id](float v) { face->SetBlendShapeWeight(id, v); }, options);
}

void Eyes::Open() { TweenBlinkTo(blinkRange.x, true); }
void Eyes::Close() { TweenBlinkTo(blinkRange.y, false); }

void Eyes::RepositionEyes() {
    const glm::quat target = TransformPose::LookRotation(lookDirection());
    // A frame of 0.02 seconds covers half the remaining turn; from 0.04 seconds on the eyes reach
    // the target at once.
    const float t = std::min(25.0f * engine::Time::deltaTime, 1.0f);
    // Eases the stored rotations rather than the bones' own, so whatever else turns the bones does
    // not feed into the next step.
    leftEyeRotation = glm::slerp(leftEyeRotation, target, t);
    rightEyeRotation = glm::slerp(rightEyeRotation, target, t);
    if (leftEye) leftEye->SetRotation(leftEyeRotation);
    if (rightEye) rightEye->SetRotation(rightEyeRotation);
}

void Eyes::OnDestroy() { engine::Tween::Cancel(node); }

} // namespace ostrane::toolbox::bodysimulation
