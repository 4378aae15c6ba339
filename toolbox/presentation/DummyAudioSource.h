#pragma once
// DummyAudioSource: a thin front of one audio source, so that animation
// states (PlaySound) can find and drive it on their node.
#include <memory>

#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"

namespace ostrane::toolbox::audio {

class DummyAudioSource : public engine::Component {
public:
    engine::Node* audioSourceNode = nullptr;   // scene "audioSource"; the node's own source when unset
    engine::AudioSource* m_audioSource = nullptr;

    engine::AudioSource* audioSource();
    std::shared_ptr<engine::AudioClip> clip() { return audioSource() ? audioSource()->clip : nullptr; }
    void clip(std::shared_ptr<engine::AudioClip> c) { if (audioSource()) audioSource()->clip = std::move(c); }
    float volume() { return audioSource() ? audioSource()->volume : 0.0f; }
    void volume(float v) { if (audioSource()) audioSource()->volume = v; }
    bool isPlaying() { return audioSource() && audioSource()->IsPlaying(); }
    void Play();
    void Stop() { if (audioSource()) audioSource()->Stop(); }
};

} // namespace ostrane::toolbox::audio
