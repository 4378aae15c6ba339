#pragma once
// ---------------------------------------------------------------------------
// Audio: the sound output, a FrameService. At the end of every frame it
// turns the frame's real (unscaled) time into a whole number of output
// frames, lets the device play the sources' sounds for that long, and then
// advances every AudioSource by exactly that many frames. Pitch scales each
// source's advance.
//
// The device is OpenAL Soft's default output. When running headless, or
// when no output device opens (a machine without a sound card), it is a
// loopback device instead: nothing is heard, the mix of each frame is
// rendered into memory (LastMix) and play positions advance with game time
// only, so runs repeat exactly.
//
//   engine::Audio audio(headless);
//   engine::Loop::AddService(&audio);
//
// Without any device (not even the loopback one), sources still play and
// advance; only the mix is missing.
// ---------------------------------------------------------------------------
#include <memory>
#include <vector>

#include "engine/core/FrameService.h"

namespace engine {

class Audio : public FrameService {
public:
    explicit Audio(bool headless);
    ~Audio() override;
    Audio(const Audio&) = delete;
    Audio& operator=(const Audio&) = delete;

    void EndFrame() override;

    bool IsLoopback() const;   // true when the mix goes to memory instead of a speaker
    bool HasDevice() const;    // false when no device could be opened at all
    // The last frame's mix, interleaved stereo (left, right, ...); loopback only.
    const std::vector<float>& LastMix() const;

    // The mix's sample rate (Hz): output data and spectra are at this rate.
    static inline int outputSampleRate = 48000;
    static constexpr int loopbackSampleRate = 48000;
    static constexpr float maxRenderSeconds = 1.0f;   // a longer frame mixes only its last second

    // The service of the running program; nullptr when there is none.
    static Audio* Instance() { return instance; }

private:
    struct Device;
    std::unique_ptr<Device> device;
    double frameRemainder = 0.0;   // output frames owed to the next frame (0..1)

    static inline Audio* instance = nullptr;
};

} // namespace engine
