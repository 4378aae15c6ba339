/*
 * Keeps the fade's timing, its isOut state and the volume ramp, while listeners and derived
 * classes handle the picture. In and Out resolve the time, start a ramp if asked, fire their event
 * and return a wait.
 */
#include "toolbox/presentation/ScreenFade.h"

#include <algorithm>

#include "engine/audio/AudioListener.h"
#include "engine/core/Node.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"

namespace ostrane::toolbox {

namespace {
engine::Sequence Ramp(float duration, float start, float final) {
    float t = 0.0f;
    for (;;) {
        // With a duration of 0.5 s and frames of 0.1 s, t grows by 0.2 a frame. A duration of zero
        // or less jumps straight to the final volume.
        t = duration > 0.0f ? std::clamp(t + engine::Time::unscaledDeltaTime / duration, 0.0f, 1.0f) : 1.0f;
        engine::AudioListener::volume = start + (final - start) * t;
        if (t >= 1.0f) co_return;
        co_await engine::NextFrame();
    }
}
} // namespace

void ScreenFade::Awake() {
    if (parentIsNotDestructible) {
        std::weak_ptr<bool> flag = alive;
        // The listener stays in the list after this object is gone, so the weak flag, expired by
        // OnDestroy, stops it from touching a dead object.
        engine::SceneManager::sceneLoaded.push_back([flag, this](const std::string&) {
            if (!flag.expired()) StartFade();
        });
    }
    // isOut flips when a fade begins, not when it ends.
    onFadeIn.AddListener([this] { isOut = false; });
    onFadeOut.AddListener([this] { isOut = true; });
}

void ScreenFade::Start() {
    if (!parentIsNotDestructible) StartFade();
}

void ScreenFade::OnDestroy() { alive.reset(); }

void ScreenFade::StartFade() {
    SetAudio(m_fadeTime, 0.0f, 1.0f);
    // The volume is already rising from 0 to 1, so In is told not to start another ramp.
    if (node->ActiveInHierarchy() && fadeOnStart) In(false, DEFAULT_FADE_TIME);
}

void ScreenFade::SetAudio(float duration, float startVolume, float finalVolume) {
    // Two ramps at once would both write the volume each frame.
    if (audioRamp) StopSequence(audioRamp);
    audioRamp = StartSequence(Ramp(duration, startVolume, finalVolume));
}

engine::WaitForSeconds ScreenFade::In(bool fadeVolume, float t) {
    t = Resolve(t);
    // Starting from the current volume avoids a jump when a fade is interrupted.
    if (fadeVolume && node->ActiveInHierarchy()) SetAudio(t, engine::AudioListener::volume, 1.0f);
    onFadeIn.Invoke();
    return engine::WaitForSeconds(t);
}

engine::WaitForSeconds ScreenFade::Out(bool fadeVolume, float t) {
    t = Resolve(t);
    if (fadeVolume && node->ActiveInHierarchy()) SetAudio(t, engine::AudioListener::volume, 0.0f);
    onFadeOut.Invoke();
    return engine::WaitForSeconds(t);
}

} // namespace ostrane::toolbox
