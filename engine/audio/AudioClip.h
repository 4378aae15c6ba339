#pragma once
// ---------------------------------------------------------------------------
// AudioClip: a sound held in memory as 32-bit float samples, interleaved by
// channel (frame 0 channel 0, frame 0 channel 1, frame 1 channel 0, ...).
// A clip never changes after it is made, so several sources can share it
// and the audio device can keep one buffer per clip.
//
//   auto click = engine::AudioClip::Load("Sounds/Click");   // .wav or .ogg
//   auto tone  = engine::AudioClip::Create("Tone", samples, 1, 48000);
//
// Both return nullptr, after one log line, for anything they cannot use: a
// missing or unreadable file, an unsupported layout, or a sound longer than
// maxSamples.
// ---------------------------------------------------------------------------
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class AudioClip {
public:
    // Loads a resource path ("Sounds/Bone_Crack") of the content folder; the
    // clip is named after the file ("Bone_Crack").
    static std::shared_ptr<AudioClip> Load(const std::string& resourcePath);
    // A clip from samples already in memory (synthesised or decoded speech).
    static std::shared_ptr<AudioClip> Create(const std::string& name, std::vector<float> samples, int channels,
                                             int frequency);

    const std::string& Name() const { return name; }
    const std::vector<float>& Samples() const { return samples; }   // interleaved, about -1..1
    int Channels() const { return channels; }                       // 1 or 2
    int Frequency() const { return frequency; }                     // frames per second
    std::size_t Frames() const { return samples.size() / static_cast<std::size_t>(channels); }
    float Length() const { return static_cast<float>(Frames()) / static_cast<float>(frequency); }   // seconds

    // One sample of one channel; 0 outside the clip.
    float Sample(std::ptrdiff_t frame, int channel) const;

    // --- Limits ------------------------------------------------------------
    static constexpr int maxChannels = 2;
    static constexpr int minFrequency = 1000;         // Hz
    static constexpr int maxFrequency = 384000;       // Hz
    static constexpr std::size_t maxSamples = 1u << 25;   // all channels: 128 MiB, 5.8 min of 48 kHz stereo

private:
    AudioClip() = default;

    std::string name;
    std::vector<float> samples;
    int channels = 1;
    int frequency = 48000;
};

} // namespace engine
