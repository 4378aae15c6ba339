#pragma once
// ---------------------------------------------------------------------------
// AudioSource: plays clips on a node. Playback is kept here, in clip frames,
// and advanced by the Audio service by exactly the number of output frames
// it mixes each frame, so play positions follow game frames and tests see
// the same numbers on every run. The audio device only mirrors this state.
//
//   auto* s = node->AddComponent<engine::AudioSource>();
//   s->clip = engine::AudioClip::Load("Sounds/Crash");
//   s->Play();
//   s->SetTime(6.14f);                       // seconds into the clip
//   s->PlayOneShot(click);                   // mixed over the current sound
//
// The main sound follows clip, loop, volume and pitch; one-shots follow the
// source's volume and pitch but never loop. A clip that reaches its end
// stops (IsPlaying false, time 0) unless loop is set. Sources are mixed
// without 3D placement.
//
// Output and spectrum data are computed from the clips at their play
// positions, not read back from the device: what the source has just
// played, at the output sample rate, times volume (the listener volume is
// not applied).
// ---------------------------------------------------------------------------
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"

namespace engine {

class AudioSource : public Component {
public:
    enum class FFTWindow : int {
        Rectangular = 0,
        Triangle = 1,
        Hamming = 2,
        Hanning = 3,
        Blackman = 4,
        BlackmanHarris = 5,
    };

    AudioSource();
    ~AudioSource() override;

    // --- Settings ----------------------------------------------------------
    std::shared_ptr<AudioClip> clip;   // the main sound; changing it stops the main sound
    std::string clipPath;              // resource path loaded at Awake when clip is empty (scene field "clip")
    float volume = 1.0f;               // gain 0..1
    float pitch = 1.0f;                // speed factor 0..maxPitch; 2 plays twice as fast and an octave higher
    bool loop = false;                 // the main sound starts again at its end
    bool playOnAwake = true;           // Awake plays clip when there is one
    bool ignoreListenerPause = false;  // keeps playing while AudioListener::pause is set

    static constexpr float maxPitch = 16.0f;
    static constexpr std::size_t maxOneShots = 32;   // the oldest one-shot gives way beyond this

    // --- Playback ----------------------------------------------------------
    // Starts clip from the position given to SetTime while stopped (else 0);
    // a sound already playing or paused starts again from 0. Running
    // one-shots go on.
    void Play();
    // Plays another clip once over whatever is playing, at volume * volumeScale
    // (volumeScale 0..1).
    void PlayOneShot(std::shared_ptr<AudioClip> oneShot, float volumeScale = 1.0f);
    // Stops the main sound and every one-shot; time goes back to 0.
    void Stop();
    // Holds every sound of the source where it is; UnPause (or Play) goes on.
    void Pause();
    void UnPause();
    // True while the main sound or a one-shot is playing and not paused.
    bool IsPlaying() const;
    // Play position of the main sound in seconds of the clip.
    float GetTime() const;
    // Moves the main sound (0..clip length); while stopped, sets where the
    // next Play starts.
    void SetTime(float seconds);

    // --- Analysis ----------------------------------------------------------
    // The latest samples.size() output samples of one output channel (0 left,
    // 1 right; a mono clip feeds both), oldest first; zeros when silent.
    void GetOutputData(std::span<float> samples, int channel) const;
    // Magnitudes of samples.size() frequency bins from 0 to half the output
    // sample rate (bin i at i * rate / (2 * size)), of the latest
    // 2 * size output samples under the window; a sine of amplitude a in the
    // middle of a bin shows about a in that bin.
    void GetSpectrumData(std::span<float> samples, int channel, FFTWindow window) const;
    static constexpr std::size_t maxAnalysisSamples = 16384;

    // --- Lifecycle -----------------------------------------------------------
    void Awake() override;
    void OnDestroy() override;

    // Every live source (the Audio service mixes these).
    static const std::vector<AudioSource*>& All() { return live; }

private:
    friend class Audio;

    struct Voice {
        std::shared_ptr<AudioClip> clip;
        double position = 0.0;     // frames into the clip
        float volumeScale = 1.0f;  // one-shot gain on top of volume
        bool wrapped = false;      // a looping sound has gone round at least once
        std::uint64_t id = 0;      // new for every start or jump, so the device restarts its copy
    };

    // Advances every voice by outputFrames frames of the mix.
    void Advance(std::int64_t outputFrames, int outputRate);
    // True when playback is held (own pause, listener pause, inactive node).
    bool Held() const;
    bool MainIsCurrent() const { return mainVoice && mainVoice->clip == clip; }
    float ClampedPitch() const;
    float ClampedVolume() const;

    std::optional<Voice> mainVoice;
    std::vector<Voice> oneShots;
    bool paused = false;
    float startTime = 0.0f;   // seconds; where Play starts a stopped sound

    static std::uint64_t NextVoiceId();
    static inline std::vector<AudioSource*> live;
};

} // namespace engine
