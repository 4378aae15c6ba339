/*
 * Keeps the play state of a source as one main voice and a list of one-shots, each holding a clip
 * and a fractional frame position. Play, PlayOneShot and SetTime start or move voices, and Advance
 * carries them forward by the frames mixed and drops the ones that ended. GetOutputData works
 * backwards from those positions to rebuild what was just heard, and GetSpectrumData windows and
 * transforms that output. The main voice counts only while its clip is still the one in the public
 * clip field, which can be reassigned at any time.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>

#include <kissfft/kiss_fftr.h>

#include "engine/audio/Audio.h"
#include "engine/audio/AudioListener.h"
#include "engine/core/Node.h"

namespace engine {

namespace {

// fmod keeps the sign of p, hence the correction: with length 10, 23 becomes 3 and -3 becomes 7.
// The length must not be 0, which holds for clips since they have at least one sample.
double Wrap(double p, double length) {
    p = std::fmod(p, length);
    return p < 0.0 ? p + length : p;
}

// One channel of a clip at a fractional frame, linearly interpolated.
float SampleAt(const AudioClip& clip, double p, int channel, bool looping, bool wrapped) {
    const auto frames = static_cast<double>(clip.Frames());
    // Looking back from a position near the start gives negative frames. They are silence on the
    // first pass, but the clip's tail once the loop has gone round.
    if (p < 0.0) {
        if (!(looping && wrapped)) return 0.0f;
        p = Wrap(p, frames);
    } else if (p >= frames) {
        if (!looping) return 0.0f;
        p = Wrap(p, frames);
    }
    const double base = std::floor(p);
    const auto i0 = static_cast<std::ptrdiff_t>(base);
    std::ptrdiff_t i1 = i0 + 1;
    // The last frame of a loop blends into frame 0, so the seam has no jump. Without looping, i1
    // lies past the end and Sample returns 0 for it.
    if (looping && i1 >= static_cast<std::ptrdiff_t>(clip.Frames())) i1 = 0;
    const float s0 = clip.Sample(i0, channel);
    const float s1 = clip.Sample(i1, channel);
    return s0 + (s1 - s0) * static_cast<float>(p - base);
}

float Window(AudioSource::FFTWindow w, std::size_t n, std::size_t size) {
    // x runs from 0 to exactly 1 over the window; the guard avoids dividing by 0 for a single
    // sample.
    const double x = size > 1 ? static_cast<double>(n) / static_cast<double>(size - 1) : 0.0;
    const double t = 2.0 * std::numbers::pi * x;
    switch (w) {
        case AudioSource::FFTWindow::Rectangular: return 1.0f;
        case AudioSource::FFTWindow::Triangle: return static_cast<float>(1.0 - std::abs(2.0 * x - 1.0));
        case AudioSource::FFTWindow::Hamming: return static_cast<float>(0.54 - 0.46 * std::cos(t));
        case AudioSource::FFTWindow::Hanning: return static_cast<float>(0.5 - 0.5 * std::cos(t));
        case AudioSource::FFTWindow::Blackman:
            return static_cast<float>(0.42 - 0.5 * std::cos(t) + 0.08 * std::cos(2.0 * t));
        case AudioSource::FFTWindow::BlackmanHarris:
            return static_cast<float>(0.35875 - 0.48829 * std::cos(t) + 0.14128 * std::cos(2.0 * t) -
                                      0.01168 * std::cos(3.0 * t));
    }
    return 1.0f;
}

struct FftFree {
    void operator()(kiss_fftr_state* s) const { kiss_fftr_free(s); }
};

// Plans are costly to make and the sizes in use are few; they are only used
// from the main thread.
kiss_fftr_state* FftPlan(int nfft) {
    static std::map<int, std::unique_ptr<kiss_fftr_state, FftFree>> plans;
    auto& plan = plans[nfft];
    // Made on the first request for a size and kept for the rest of the run; the 0 selects the
    // forward transform.
    if (!plan) plan.reset(kiss_fftr_alloc(nfft, 0, nullptr, nullptr));
    return plan.get();
}

} // namespace

// This list holds audio sources only and is separate from the one Component keeps.
AudioSource::AudioSource() { live.push_back(this); }

AudioSource::~AudioSource() { live.erase(std::remove(live.begin(), live.end(), this), live.end()); }

// Ids start at 1, so a started voice never has the default id 0.
std::uint64_t AudioSource::NextVoiceId() {
    static std::uint64_t next = 0;
    return ++next;
}

// Finiteness is tested first because std::clamp lets NaN through. A bad pitch becomes normal
// speed, while a bad volume becomes silence.
float AudioSource::ClampedPitch() const {
    return std::isfinite(pitch) ? std::clamp(pitch, 0.0f, maxPitch) : 1.0f;
}

float AudioSource::ClampedVolume() const { return std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 0.0f; }

void AudioSource::Awake() {
    // A clip already set in code wins over the path from the scene.
    if (!clip && !clipPath.empty()) clip = AudioClip::Load(clipPath);
    if (playOnAwake && clip) Play();
}

void AudioSource::OnDestroy() { Stop(); }

void AudioSource::Play() {
    paused = false;
    if (!clip) {
        mainVoice.reset();
        return;
    }
    const float from = mainVoice ? 0.0f : startTime;
    startTime = 0.0f;
    Voice v;
    v.clip = clip;
    // SetTime(2) on a stopped 48000 Hz clip starts at frame 96000. The clamp is needed because the
    // clip may have been swapped for a shorter one since.
    v.position = std::clamp(static_cast<double>(from) * clip->Frequency(), 0.0, static_cast<double>(clip->Frames()));
    v.id = NextVoiceId();
    mainVoice = std::move(v);
}

void AudioSource::PlayOneShot(std::shared_ptr<AudioClip> oneShot, float volumeScale) {
    if (!oneShot) return;
    // New one-shots go to the back, so the front is the oldest; the 33rd pushes out the first.
    if (oneShots.size() >= maxOneShots) oneShots.erase(oneShots.begin());
    Voice v;
    v.clip = std::move(oneShot);
    v.volumeScale = std::isfinite(volumeScale) ? std::clamp(volumeScale, 0.0f, 1.0f) : 0.0f;
    v.id = NextVoiceId();
    oneShots.push_back(std::move(v));
}

void AudioSource::Stop() {
    mainVoice.reset();
    oneShots.clear();
    paused = false;
    startTime = 0.0f;
}

void AudioSource::Pause() {
    // Pausing an idle source has no effect, so a one-shot played afterwards is heard. PlayOneShot
    // itself does not lift a pause.
    if (mainVoice || !oneShots.empty()) paused = true;
}

void AudioSource::UnPause() { paused = false; }

bool AudioSource::IsPlaying() const { return !paused && (MainIsCurrent() || !oneShots.empty()); }

float AudioSource::GetTime() const {
    if (MainIsCurrent()) return static_cast<float>(mainVoice->position / mainVoice->clip->Frequency());
    return startTime;
}

void AudioSource::SetTime(float seconds) {
    if (!std::isfinite(seconds) || seconds < 0.0f) seconds = 0.0f;
    if (mainVoice && !MainIsCurrent()) mainVoice.reset();   // the clip was changed under it
    if (!mainVoice) {
        startTime = clip ? std::min(seconds, clip->Length()) : seconds;
        return;
    }
    const auto frames = static_cast<double>(mainVoice->clip->Frames());
    mainVoice->position = std::min(static_cast<double>(seconds) * mainVoice->clip->Frequency(), frames);
    mainVoice->id = NextVoiceId();
}

bool AudioSource::Held() const {
    if (paused) return true;
    if (AudioListener::pause && !ignoreListenerPause) return true;
    // A source without a node is not held by this test, so it can play on its own.
    return node && !IsActiveAndEnabled();
}

void AudioSource::Advance(std::int64_t outputFrames, int outputRate) {
    // Comes before the Held test, so a main voice whose clip was replaced is dropped even while
    // paused.
    if (mainVoice && !MainIsCurrent()) {
        mainVoice.reset();
        startTime = 0.0f;
    }
    if (Held() || outputFrames <= 0 || outputRate <= 0) return;
    // Seconds of clip time to move. 800 output frames at 48000 Hz and pitch 2 are 1/30 s, which is
    // 1470 frames of a 44100 Hz clip.
    const double speed = static_cast<double>(ClampedPitch()) * static_cast<double>(outputFrames) / outputRate;
    if (mainVoice) {
        Voice& v = *mainVoice;
        const auto frames = static_cast<double>(v.clip->Frames());
        v.position += speed * v.clip->Frequency();
        if (v.position >= frames) {
            if (loop) {
                // Wrapping keeps the overshoot so the loop stays in time: position 1010 in a clip
                // of 1000 frames goes on at 10.
                v.position = Wrap(v.position, frames);
                v.wrapped = true;
            } else {
                mainVoice.reset();
                startTime = 0.0f;
            }
        }
    }
    for (Voice& v : oneShots) v.position += speed * v.clip->Frequency();
    std::erase_if(oneShots, [](const Voice& v) { return v.position >= static_cast<double>(v.clip->Frames()); });
}

void AudioSource::GetOutputData(std::span<float> samples, int channel) const {
    std::fill(samples.begin(), samples.end(), 0.0f);
    if (channel < 0 || channel > 1 || Held()) return;
    const int rate = Audio::outputSampleRate;
    const double n = static_cast<double>(samples.size());
    auto add = [&](const Voice& v, bool looping) {
        const AudioClip& c = *v.clip;
        const int ch = c.Channels() == 1 ? 0 : channel;
        const double step = static_cast<double>(ClampedPitch()) * c.Frequency() / rate;
        const float gain = ClampedVolume() * v.volumeScale;
        for (std::size_t j = 0; j < samples.size(); ++j) {
            // The newest sample lies one step before the current position: four samples at step 1
            // and position 100 read frames 96 to 99. The present pitch and volume are applied to
            // the whole span.
            const double p = v.position - (n - static_cast<double>(j)) * step;
            samples[j] += gain * SampleAt(c, p, ch, looping, v.wrapped);
        }
    };
    if (MainIsCurrent()) add(*mainVoice, loop);
    for (const Voice& v : oneShots) add(v, false);
}

void AudioSource::GetSpectrumData(std::span<float> samples, int channel, FFTWindow window) const {
    std::fill(samples.begin(), samples.end(), 0.0f);
    // Entries beyond maxAnalysisSamples keep the zeros from the fill.
    const std::size_t bins = std::min(samples.size(), maxAnalysisSamples);
    if (bins == 0) return;
    const std::size_t size = 2 * bins;
    std::vector<float> input(size);
    GetOutputData(input, channel);
    double windowSum = 0.0;
    for (std::size_t i = 0; i < size; ++i) {
        const float w = Window(window, i, size);
        input[i] *= w;
        windowSum += w;
    }
    // With one bin the window has two points, and Triangle and Hanning are 0 at both; the zeros
    // stand and nothing is divided by 0.
    if (windowSum <= 0.0) return;
    // A real transform of size 2 * bins yields bins + 1 values; the last, at half the sample rate,
    // is not handed out.
    std::vector<kiss_fft_cpx> spectrum(bins + 1);
    kiss_fftr(FftPlan(static_cast<int>(size)), input.data(), spectrum.data());
    // Scaled so a sine's bin reads its amplitude, whatever the window.
    for (std::size_t k = 0; k < bins; ++k) {
        // A sine's strength is split between a positive and a negative frequency, hence the 2; bin
        // 0 has no such twin. A centred sine of amplitude 0.5 over 8 rectangular samples has
        // magnitude 2, and 2 * 2 / 8 gives 0.5 back.
        const double magnitude = std::hypot(spectrum[k].r, spectrum[k].i) * (k == 0 ? 1.0 : 2.0) / windowSum;
        samples[k] = static_cast<float>(magnitude);
    }
}

} // namespace engine
