/*
 * Turns an audio source's output into a loudness and a pitch. Start finds the source and sizes the
 * two buffers, Update refills them through AnalyzeSound, and Analyze computes the results from
 * whatever buffers it is given, without touching the source.
 */
#include "toolbox/presentation/SoundAnalyzer.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/Audio.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Node.h"

namespace ostrane::toolbox::audio {

void SoundAnalyzer::Start() {
    if (!audioSource) {
        engine::Node* n = audioSourceNode ? audioSourceNode : node;
        audioSource = n->GetComponent<engine::AudioSource>();
    }
    m_samples.assign(SAMPLES, 0.0f);
    m_spectrum.assign(SAMPLES, 0.0f);
    m_fSample = static_cast<float>(engine::Audio::outputSampleRate);
}

void SoundAnalyzer::AnalyzeSound() {
    // Empty buffers mean that Start has not run yet.
    if (m_samples.empty() || !audioSource) return;
    audioSource->GetOutputData(m_samples, 0);
    audioSource->GetSpectrumData(m_spectrum, 0, engine::AudioSource::FFTWindow::BlackmanHarris);
    Analyze(m_samples, m_spectrum, m_fSample);
}

void SoundAnalyzer::Analyze(const std::vector<float>& samples, const std::vector<float>& spectrum, float fs) {
    double sum = 0.0;
    for (float s : samples) sum += static_cast<double>(s) * s;
    rmsValue = samples.empty() ? 0.0f : static_cast<float>(std::sqrt(sum / static_cast<double>(samples.size())));
    // Silence gets the -160 floor directly, because log10(0) is minus infinity; an rms of 1 gives
    // 20 dB.
    dbValue = rmsValue > 0.0f ? std::max(-160.0f, 20.0f * std::log10(rmsValue / REF_VALUE)) : -160.0f;

    const int n = static_cast<int>(spectrum.size());
    float maxV = 0.0f;
    int maxN = 0;
    for (int i = 0; i < n; ++i)
        if (spectrum[static_cast<std::size_t>(i)] > maxV && spectrum[static_cast<std::size_t>(i)] > THRESHOLD) {
            maxV = spectrum[static_cast<std::size_t>(i)];
            maxN = i;
        }
    float freqN = static_cast<float>(maxN);
    // An edge bin lacks a neighbour and stays unrefined. Past this test maxV exceeds THRESHOLD, so
    // it cannot divide by zero. With 1024 bins at 48000 Hz, peak bin 20, dL 0.2 and dR 0.6, freqN
    // is 20.16 and the pitch 472.5 Hz.
    if (maxN > 0 && maxN < n - 1) {
        const float dL = spectrum[static_cast<std::size_t>(maxN - 1)] / maxV;
        const float dR = spectrum[static_cast<std::size_t>(maxN + 1)] / maxV;
        freqN += 0.5f * (dR * dR - dL * dL);
    }
    pitchValue = n > 0 ? freqN * (fs / 2.0f) / static_cast<float>(n) : 0.0f;
}

} // namespace ostrane::toolbox::audio
