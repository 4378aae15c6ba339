#pragma once
// ---------------------------------------------------------------------------
// SoundAnalyzer: the level and the dominant pitch of what an audio source
// is playing, measured every frame from its latest 1024 output samples and
// its 1024-bin spectrum (Blackman-Harris window, bin i at
// i * (sampleRate / 2) / 1024 Hz); the peak is refined between its
// neighbours.
// ---------------------------------------------------------------------------
#include <vector>

#include "engine/core/Component.h"

namespace engine {
class AudioSource;
class Node;
} // namespace engine

namespace ostrane::toolbox::audio {

class SoundAnalyzer : public engine::Component {
public:
    static constexpr int SAMPLES = 1024;
    static constexpr float REF_VALUE = 0.1f;    // level of 0 dB
    static constexpr float THRESHOLD = 0.02f;   // smallest spectrum value that can be the peak

    engine::Node* audioSourceNode = nullptr;    // scene "audioSource"; the node's own source when unset
    engine::AudioSource* audioSource = nullptr;
    std::vector<float> m_samples, m_spectrum;   // made on the first frame
    float m_fSample = 0.0f;                     // Hz

    float rmsValue = 0.0f;
    float dbValue = 0.0f;
    float pitchValue = 0.0f;   // Hz

    void AnalyzeSound();
    // The analysis of given buffers (steps 2 to 6), for any source of data.
    void Analyze(const std::vector<float>& samples, const std::vector<float>& spectrum, float sampleRate);

    void Start() override;
    void Update() override { AnalyzeSound(); }
};

} // namespace ostrane::toolbox::audio
