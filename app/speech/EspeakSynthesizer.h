#pragma once
// ---------------------------------------------------------------------------
// EspeakSynthesizer: speech from text with libespeak-ng, the voice of the
// local speech service and of the build-time clip generator. One process
// holds one engine (the library keeps global state), so every call is
// serialised by a lock; calls from several threads are safe.
//
//   EspeakSynthesizer synth;
//   auto pcm = synth.Speak("Brace!", "en", false, 0, 10, 24000);   // mono 16-bit at 24 kHz
// ---------------------------------------------------------------------------
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class EspeakSynthesizer {
public:
    // Starts the engine once per process; false (logged) when its data is missing.
    static bool Initialize();

    // Mono 16-bit samples at sampleRate (8000..48000) of text in the espeak
    // voice `language` ("en-us", "it", "de"); rate and pitch are percent
    // changes (-50 = half, +100 = double, clamped to what the engine does).
    // nullopt (logged) when the engine is not available or the voice is unknown.
    std::optional<std::vector<std::int16_t>> Speak(const std::string& text, const std::string& language, bool male,
                                                   int rateDelta, int pitchDelta, int sampleRate) const;

    static int EngineRate();   // the engine's own sample rate (22050)
    static constexpr int defaultWordsPerMinute = 160;
    static constexpr int defaultPitch = 50;   // 0..100
};
