/*
 * Finds the audio source on first use and starts it from time zero.
 */
#include "toolbox/presentation/DummyAudioSource.h"

#include "engine/core/Node.h"

namespace ostrane::toolbox::audio {

engine::AudioSource* DummyAudioSource::audioSource() {
    // A failed lookup is not remembered, so the next call searches again.
    if (!m_audioSource) m_audioSource = (audioSourceNode ? audioSourceNode : node)->GetComponent<engine::AudioSource>();
    return m_audioSource;
}

void DummyAudioSource::Play() {
    if (auto* s = audioSource()) {
        s->Play();
        s->SetTime(0.0f);
    }
}

} // namespace ostrane::toolbox::audio
