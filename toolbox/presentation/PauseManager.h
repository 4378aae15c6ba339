#pragma once
// ---------------------------------------------------------------------------
// PauseManager: pauses and resumes the game (time scale, and with
// pausePlayingAudiosources the audio, keeping the excluded sources playing)
// on request and by the focus rules: a pause caused by losing the focus is
// automatic and lifted when the focus comes back; a pause the player made
// stays.
// ---------------------------------------------------------------------------
#include <map>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/EventList.h"

namespace engine {
class AudioSource;
class Node;
} // namespace engine

namespace ostrane::toolbox {

class PauseManager : public engine::Component {
public:
    static inline PauseManager* instance = nullptr;
    bool pausePlayingAudiosources = false;
    std::vector<engine::Node*> excludedSources;   // nodes whose AudioSources keep playing
    bool pauseOnLostFocus = false;
    bool resumeOnGainFocus = false;
    bool allowFocusControlInEditor = false;
    engine::EventList<> onPause, onResume, onDisablePause, onEnablePause;
    static inline bool m_inPause = false;
    bool m_enablePause = true;
    std::map<engine::AudioSource*, float> pausedAudioSources;
    static inline bool automaticPause = false;

    static bool inPause() { return m_inPause; }
    static void inPause(bool value);
    bool enablePause() const { return m_enablePause; }
    void enablePause(bool value);

    virtual void SetPause(bool pause);
    void TogglePause() { SetPause(!m_inPause); }
    void ResetPauseState();
    void PauseAudio();
    void ResumeAudio();

    void Awake() override;
    void OnDestroy() override;
    void OnApplicationFocus(bool focus) override;
};

} // namespace ostrane::toolbox
