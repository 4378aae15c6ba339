/*
 * Gives each sound its own audio source in Awake, so different sounds can overlap, and looks them
 * up by name afterwards. With duplicate names the first entry wins.
 */
#include "toolbox/presentation/ClipPlayer.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Random.h"

namespace ostrane::toolbox::audio {

void ClipPlayer::Awake() {
    for (Sound& s : sounds) {
        if (!s.clip && !s.clipPath.empty()) s.clip = engine::AudioClip::Load(s.clipPath);
        auto* src = node->AddComponent<engine::AudioSource>();
        src->playOnAwake = false;
        src->clip = s.clip;
        src->loop = s.m_loop;
        s.m_source = src;
    }
}

// Returns the clip's length, or 0 without a source, a clip or a matching name.
float ClipPlayer::PlayAndGetDuration(const std::string& soundName) {
    for (Sound& s : sounds) {
        if (s.name != soundName) continue;
        if (!s.m_source) return 0.0f;
        // The variance is the full width of the spread: 0.2 gives a factor from 0.9 to 1.1.
        // masterVolume is read here, so a later change takes effect at the next play.
        const float a = engine::Random::Range(-s.m_volumeVariance / 2.0f, s.m_volumeVariance / 2.0f);
        s.m_source->volume = s.m_volume * (1.0f + a) * masterVolume;
        const float b = engine::Random::Range(-s.m_pitchVariance / 2.0f, s.m_pitchVariance / 2.0f);
        s.m_source->pitch = s.m_pitch * (1.0f + b);
        s.m_source->Play();
        s.m_source->SetTime(0.0f);
        return s.clip ? s.clip->Length() : 0.0f;
    }
    engine::Log::Warning("Sound: " + soundName + " not found!");
    return 0.0f;
}

void ClipPlayer::Stop(const std::string& soundName) {
    for (Sound& s : sounds)
        if (s.name == soundName) {
            if (s.m_source) s.m_source->Stop();
            return;
        }
}

void ClipPlayer::StopAll() {
    for (Sound& s : sounds)
        if (s.m_source) s.m_source->Stop();
}

} // namespace ostrane::toolbox::audio
