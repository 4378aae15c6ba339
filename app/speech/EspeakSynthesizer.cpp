/*
 * Turns text into PCM through the single espeak-ng engine of the process. Speak makes sure the
 * engine runs, takes the lock, selects voice, rate and pitch, then points the shared buffer
 * pointer at a local vector that the library's callback fills chunk by chunk. The collected
 * samples are finally converted from the engine's rate to the caller's.
 */
#include "app/speech/EspeakSynthesizer.h"

#include <espeak-ng/speak_lib.h>

#include <algorithm>
#include <cmath>
#include <mutex>

#include "engine/core/Log.h"

namespace {

std::mutex engineMutex;
bool initialized = false;
bool available = false;
int engineRate = 22050;
std::vector<std::int16_t>* collecting = nullptr;   // under engineMutex

// Returning 0 tells the library to go on with the synthesis; 1 would abort it.
int Collect(short* wav, int count, espeak_EVENT*) {
    if (wav != nullptr && count > 0 && collecting != nullptr) collecting->insert(collecting->end(), wav, wav + count);
    return 0;
}

std::vector<std::int16_t> Resample(const std::vector<std::int16_t>& in, int from, int to) {
    if (from == to || in.empty()) return in;
    const double ratio = static_cast<double>(from) / to;
    const auto n = static_cast<std::size_t>(std::floor(static_cast<double>(in.size()) / ratio));
    std::vector<std::int16_t> out(n);
    for (std::size_t i = 0; i < n; ++i) {
        // Each output sample blends its two input neighbours. From 22050 to 24000 the ratio is
        // 0.91875, so output 1 sits at 0.91875 and takes about 8% of sample 0 and 92% of sample 1.
        const double pos = static_cast<double>(i) * ratio;
        const auto a = static_cast<std::size_t>(pos);
        const std::size_t b = std::min(a + 1, in.size() - 1);
        const double f = pos - static_cast<double>(a);
        out[i] = static_cast<std::int16_t>(std::lround(in[a] * (1.0 - f) + in[b] * f));
    }
    return out;
}

} // namespace

bool EspeakSynthesizer::Initialize() {
    std::lock_guard lock(engineMutex);
    if (initialized) return available;
    // Set before the attempt, so a failed start is remembered and not tried again.
    initialized = true;
    const int rate = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr, espeakINITIALIZE_DONT_EXIT);
    if (rate <= 0) {
        engine::Log::Error("speech: the espeak-ng engine did not start (is espeak-ng-data installed?)");
        return false;
    }
    engineRate = rate;
    espeak_SetSynthCallback(&Collect);
    available = true;
    return true;
}

int EspeakSynthesizer::EngineRate() { return engineRate; }

std::optional<std::vector<std::int16_t>> EspeakSynthesizer::Speak(const std::string& text, const std::string& language,
                                                                  bool male, int rateDelta, int pitchDelta,
                                                                  int sampleRate) const {
    // Must come before the lock: Initialize takes the same non-recursive mutex and would deadlock
    // under it.
    if (!Initialize()) return std::nullopt;
    std::lock_guard lock(engineMutex);
    const std::string voice = language + (male ? "" : "+f3");
    if (espeak_SetVoiceByName(voice.c_str()) != EE_OK && espeak_SetVoiceByName(language.c_str()) != EE_OK) {
        engine::Log::Error("speech: espeak-ng has no voice \"" + language + "\"");
        return std::nullopt;
    }
    // A rateDelta of 10 gives 176 words per minute; -60 gives 64, which is raised to 80.
    const int wpm = std::clamp(static_cast<int>(std::lround(defaultWordsPerMinute * (1.0 + rateDelta / 100.0))), 80, 450);
    const int pitch = std::clamp(static_cast<int>(std::lround(defaultPitch * (1.0 + pitchDelta / 100.0))), 0, 100);
    espeak_SetParameter(espeakRATE, wpm, 0);
    espeak_SetParameter(espeakPITCH, pitch, 0);
    std::vector<std::int16_t> pcm;
    collecting = &pcm;
    const espeak_ERROR e = espeak_Synth(text.c_str(), text.size() + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8, nullptr,
                                        nullptr);
    espeak_Synchronize();
    // The vector is local to this call, so the pointer must not outlive it.
    collecting = nullptr;
    if (e != EE_OK) {
        engine::Log::Error("speech: espeak-ng could not speak the text");
        return std::nullopt;
    }
    return Resample(pcm, engineRate, sampleRate);
}
