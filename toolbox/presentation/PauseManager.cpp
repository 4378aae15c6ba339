/*
 * Pausing and resuming run through SetPause: listeners first, then the time scale, then the flags.
 * m_inPause and automaticPause are static, so they outlive the component and are reset with the
 * time scale on creation and destruction. Audio takes part only through listeners that Awake adds
 * to onPause and onResume, and the focus handler decides whether SetPause is called at all.
 */
#include "toolbox/presentation/PauseManager.h"

#include <algorithm>

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Node.h"
#include "engine/core/Time.h"
#include "engine/platform/Platform.h"

namespace ostrane::toolbox {

void PauseManager::inPause(bool value) {
    // Sets the flags alone; time scale, audio and events stay as they are.
    m_inPause = value;
    if (!value) automaticPause = false;
}

void PauseManager::enablePause(bool value) {
    if (m_enablePause && !value) onDisablePause.Invoke();
    else if (!m_enablePause && value) onEnablePause.Invoke();
    m_enablePause = value;
}

void PauseManager::Awake() {
    instance = this;
    automaticPause = false;
    ResetPauseState();
    if (pausePlayingAudiosources) {
        onPause.AddListener([this] { PauseAudio(); });
        onResume.AddListener([this] { ResumeAudio(); });
    }
}

void PauseManager::OnDestroy() {
    ResetPauseState();
    if (instance == this) instance = nullptr;
}

void PauseManager::SetPause(bool pause) {
    if (!m_enablePause) return;
    if (pause) onPause.Invoke();
    else onResume.Invoke();
    engine::Time::timeScale = pause ? 0.0f : 1.0f;
    if (!pause) automaticPause = false;
    m_inPause = pause;
}

void PauseManager::ResetPauseState() {
    m_inPause = false;
    automaticPause = false;
    engine::Time::timeScale = 1.0f;
    engine::AudioListener::pause = false;
    pausedAudioSources.clear();
}

void PauseManager::PauseAudio() {
    std::vector<engine::AudioSource*> excluded;
    for (engine::Node* n : excludedSources)
        if (n)
            for (auto* s : n->GetComponentsInChildren<engine::AudioSource>(true)) {
                // The listener is paused as a whole below, so excluded sources must be told to
                // ignore that.
                s->ignoreListenerPause = true;
                excluded.push_back(s);
            }
    for (engine::AudioSource* s : engine::AudioSource::All()) {
        if (s->destroyed || !s->IsPlaying()) continue;
        if (std::find(excluded.begin(), excluded.end(), s) != excluded.end()) continue;
        pausedAudioSources.emplace(s, s->GetTime());   // a source already remembered keeps its first position
    }
    engine::AudioListener::pause = true;
}

void PauseManager::ResumeAudio() {
    engine::AudioListener::pause = false;
    const auto& live = engine::AudioSource::All();
    // The remembered pointer is looked up among the live sources before use, because a source may
    // have been destroyed during the pause.
    for (auto& [source, time] : pausedAudioSources)
        if (std::find(live.begin(), live.end(), source) != live.end()) source->SetTime(time);
    pausedAudioSources.clear();
}

void PauseManager::OnApplicationFocus(bool focus) {
    if (engine::Platform::isEditor && !allowFocusControlInEditor) return;
    if (!pauseOnLostFocus && !resumeOnGainFocus) return;
    if (focus && !automaticPause) return;
    // If the player had already paused, automaticPause stays false and the return of focus stops
    // at the check above, leaving that pause in place.
    if (!focus && !m_inPause) automaticPause = true;
    if ((pauseOnLostFocus && !focus) || (resumeOnGainFocus && focus)) SetPause(!focus);
}

} // namespace ostrane::toolbox
