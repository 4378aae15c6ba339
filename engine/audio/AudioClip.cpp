/*
 * Builds clips of interleaved float samples, either from a vector in memory or by decoding a sound
 * file with libsndfile. Both ways check channel count, sample rate and size against the class
 * limits and replace non-finite values with zero before they fill a new AudioClip, so the other
 * code can rely on a valid layout and at least one sample. A refused input gives one log warning
 * and a null pointer. Sample reads single values back and treats everything outside the clip as
 * silence.
 */
#include "engine/audio/AudioClip.h"

#include <cmath>

#include <sndfile.h>

#include "engine/core/Log.h"
#include "engine/core/Resources.h"

namespace engine {

namespace {

std::string Number(long long v) { return std::to_string(v); }

// Why a layout cannot be used, or "" when it can.
std::string LayoutProblem(std::size_t sampleCount, int channels, int frequency) {
    // Channels are tested first because the whole-frame test below divides by them; a count of 0
    // must not get that far.
    if (channels < 1 || channels > AudioClip::maxChannels)
        return Number(channels) + " channels (1 or 2 are supported)";
    if (frequency < AudioClip::minFrequency || frequency > AudioClip::maxFrequency)
        return "a sample rate of " + Number(frequency) + " Hz";
    if (sampleCount == 0) return "no samples";
    if (sampleCount > AudioClip::maxSamples) return "more than " + Number(AudioClip::maxSamples) + " samples";
    // Five samples in stereo would leave half a frame, which Frames() would silently round away.
    if (sampleCount % static_cast<std::size_t>(channels) != 0) return "a sample count that is not whole frames";
    return {};
}

// Float files can carry anything; a NaN reaching the mixer would poison the
// whole output, not just this clip.
void ScrubNonFinite(std::vector<float>& samples) {
    for (float& s : samples)
        if (!std::isfinite(s)) s = 0.0f;
}

// Lets unique_ptr close the file on each return path of Load.
struct SndFileCloser {
    void operator()(SNDFILE* f) const { sf_close(f); }
};

} // namespace

float AudioClip::Sample(std::ptrdiff_t frame, int channel) const {
    // Negative values must go before the casts to unsigned. A channel past the last would land in
    // the next frame: stereo frame 3, channel 2 is index 8, the left sample of frame 4.
    if (frame < 0 || channel < 0 || channel >= channels) return 0.0f;
    const auto index = static_cast<std::size_t>(frame) * static_cast<std::size_t>(channels) +
                       static_cast<std::size_t>(channel);
    return index < samples.size() ? samples[index] : 0.0f;
}

std::shared_ptr<AudioClip> AudioClip::Create(const std::string& name, std::vector<float> samples, int channels,
                                             int frequency) {
    if (std::string problem = LayoutProblem(samples.size(), channels, frequency); !problem.empty()) {
        Log::Warning("Audio clip \"" + name + "\" not created: " + problem);
        return nullptr;
    }
    ScrubNonFinite(samples);
    // The constructor is private, so std::make_shared cannot be used here.
    std::shared_ptr<AudioClip> clip(new AudioClip());
    clip->name = name;
    clip->samples = std::move(samples);
    clip->channels = channels;
    clip->frequency = frequency;
    return clip;
}

std::shared_ptr<AudioClip> AudioClip::Load(const std::string& resourcePath) {
    const auto file = Resources::Find(resourcePath, {".wav", ".ogg"});
    if (!file) {
        Log::Warning("Audio clip \"" + resourcePath + "\" not found");
        return nullptr;
    }
    SF_INFO info{};
    std::unique_ptr<SNDFILE, SndFileCloser> sf(sf_open(file->c_str(), SFM_READ, &info));
    if (!sf) {
        // With no open handle, sf_strerror(nullptr) gives the reason for the failed open.
        Log::Warning("Audio clip \"" + resourcePath + "\" cannot be read: " + sf_strerror(nullptr));
        return nullptr;
    }
    // The header's frame count is only a claim; read in chunks and stop at
    // the limit so a forged header cannot make us allocate gigabytes.
    if (info.channels < 1 || info.channels > maxChannels || info.samplerate < minFrequency ||
        info.samplerate > maxFrequency) {
        // The count of 1 is a placeholder: the channel or the rate test matches here, so the
        // sample count tests are not reached.
        Log::Warning("Audio clip \"" + resourcePath + "\" has an unsupported layout: " +
                     LayoutProblem(1, info.channels, info.samplerate));
        return nullptr;
    }
    const auto channels = static_cast<std::size_t>(info.channels);
    // Frames must be positive before the cast to unsigned. For stereo the limit is 16777216
    // frames.
    if (info.frames > 0 && static_cast<unsigned long long>(info.frames) * channels > maxSamples) {
        Log::Warning("Audio clip \"" + resourcePath + "\" is too long: more than " + Number(maxSamples) +
                     " samples");
        return nullptr;
    }
    std::vector<float> samples;
    constexpr sf_count_t chunkFrames = 16384;
    std::vector<float> chunk(static_cast<std::size_t>(chunkFrames) * channels);
    for (;;) {
        // Counts are in frames, so a full stereo chunk is 16384 frames but 32768 floats.
        const sf_count_t got = sf_readf_float(sf.get(), chunk.data(), chunkFrames);
        if (got <= 0) break;
        const std::size_t n = static_cast<std::size_t>(got) * channels;
        // Tested before the insert, so the vector never grows past the limit even when the header
        // understates the length.
        if (samples.size() + n > maxSamples) {
            Log::Warning("Audio clip \"" + resourcePath + "\" is too long: more than " + Number(maxSamples) +
                         " samples");
            return nullptr;
        }
        samples.insert(samples.end(), chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(n));
    }
    if (samples.empty()) {
        Log::Warning("Audio clip \"" + resourcePath + "\" holds no samples");
        return nullptr;
    }
    ScrubNonFinite(samples);
    std::shared_ptr<AudioClip> clip(new AudioClip());
    clip->name = file->stem().string();
    clip->samples = std::move(samples);
    clip->channels = info.channels;
    clip->frequency = info.samplerate;
    return clip;
}

} // namespace engine
