#pragma once
// Sound: one entry of a ClipPlayer: a named clip with its own audio source
// and random variation of volume and pitch (full widths, as fractions).
#include <memory>
#include <string>

namespace engine {
class AudioClip;
class AudioSource;
} // namespace engine

namespace ostrane::toolbox::audio {

struct Sound {
    std::string name;
    std::shared_ptr<engine::AudioClip> clip;
    std::string clipPath;   // scene "clip"
    float m_volume = 1.0f;
    float m_volumeVariance = 0.0f;
    float m_pitch = 1.0f;
    float m_pitchVariance = 0.0f;
    bool m_loop = false;
    engine::AudioSource* m_source = nullptr;

    float volume() const { return m_volume; }
    float volumeVariance() const { return m_volumeVariance; }
    float pitch() const { return m_pitch; }
    float pitchVariance() const { return m_pitchVariance; }
    bool loop() const { return m_loop; }
    engine::AudioSource* source() const { return m_source; }
};

} // namespace ostrane::toolbox::audio
