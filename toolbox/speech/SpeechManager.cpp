/*
 * Turns text into speech through the cloud service, then plays the clip or saves it as a WAV file.
 * Start launches a loop that keeps asking for fresh access tokens. The SpeakWithRESTAPI overloads
 * narrow down to the one taking a locale and a voice string, which starts the request;
 * WaitAndPlayRoutineREST waits for the answer and hands its bytes to PlayAudio, which decodes them
 * and picks file or audio source. Waiting is done in sequences that poll futures, so the main loop
 * keeps running.
 */
#include "toolbox/speech/SpeechManager.h"

#include <chrono>
#include <cmath>
#include <cstring>
#include <stdexcept>

#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/platform/Platform.h"
#include "toolbox/speech/AzureVoicesList.h"
#include "toolbox/speech/SpeechSettings.h"
#include "toolbox/speech/WavWriter.h"

namespace ostrane {

using CognitiveServicesTTS::Authentication;
using CognitiveServicesTTS::Synthesize;

namespace {

// A zero wait only polls, so it can be called on each update. A future without shared state counts
// as ready, otherwise a sequence waiting on it would hang.
template <class T> bool Ready(const std::future<T>& f) {
    return !f.valid() || f.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

// Little-endian, lowest byte first: C0 5D 00 00 reads as 24000. There is no bounds check here or
// in U16, so callers make sure the bytes exist.
std::uint32_t U32(std::span<const std::uint8_t> b, std::size_t at) {
    return static_cast<std::uint32_t>(b[at]) | static_cast<std::uint32_t>(b[at + 1]) << 8 |
           static_cast<std::uint32_t>(b[at + 2]) << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}
std::uint16_t U16(std::span<const std::uint8_t> b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8);
}

} // namespace

// Running sequences use this object's members, so they are stopped before those are destroyed.
SpeechManager::~SpeechManager() { StopAllSequences(); }

void SpeechManager::Awake() {
    SpeechServiceRegion = SpeechSettings::Region();
    SpeechServiceAPIKey = SpeechSettings::ApiKey();
    // A source assigned beforehand wins, then one already on the node; only when both are lacking
    // is a new one added.
    if (audioSource == nullptr) audioSource = node->GetComponent<engine::AudioSource>();
    if (audioSource == nullptr) {
        audioSource = node->AddComponent<engine::AudioSource>();
        audioSource->playOnAwake = false;
    }
}

void SpeechManager::Start() {
    if (SpeechServiceAPIKey.empty()) {
        engine::Log::Info("Speech service: no subscription key is set ([speech] key); the cloud voice is off");
        return;
    }
    StartSequence(AuthenticationLoop());
}

void SpeechManager::OnDestroy() { StopAllSequences(); }

// Starts a new Authentication each period without waiting for its result. Older ones stay in the
// list until a newer token has arrived, so a failed round leaves the previous token usable and is
// simply followed by the next round.
engine::Sequence SpeechManager::AuthenticationLoop() {
    for (;;) {
        authentications.push_back(std::make_unique<Authentication>());
        std::future<std::string> task =
            authentications.back()->Authenticate(SpeechSettings::TokenUri(SpeechServiceRegion), SpeechServiceAPIKey);
        StartSequence(AuthenticateSpeechService(std::move(task)));
        co_await engine::WaitForSeconds(authenticationPeriod);
    }
}

// The future is taken by value so that it lives in the coroutine's frame; the lambda's reference
// to it then stays valid while the sequence is suspended.
engine::Sequence SpeechManager::AuthenticateSpeechService(std::future<std::string> authenticating) {
    co_await engine::WaitUntil([&authenticating] { return Ready(authenticating); });
    try {
        // get() rethrows an exception from the request. In that case accessToken, isReady and the
        // older Authentication objects stay as they were.
        accessToken = authenticating.get();
        isReady = true;
        engine::Log::Info("Speech service authenticated");
        // The newest Authentication now renews; the older ones may stop.
        while (authentications.size() > 1) authentications.erase(authentications.begin());
    } catch (const std::exception& e) {
        engine::Log::Warning("Failed authentication.");
        engine::Log::Warning(std::string("Speech service token request: ") + e.what());
        engine::Log::Warning(e.what());
    }
}

// Searches from the newest Authentication to the oldest and takes the first token that is not
// empty, so one still waiting for its answer does not hide an older token. accessToken, the last
// one received, is the fallback.
std::string SpeechManager::CurrentToken() const {
    for (auto it = authentications.rbegin(); it != authentications.rend(); ++it) {
        std::string t = (*it)->GetAccessToken();
        if (!t.empty()) return t;
    }
    return accessToken;
}

std::vector<std::string> SpeechManager::voicesList() const {
    return azureVoicesList ? azureVoicesList->voicesList() : std::vector<std::string>{};
}

// Converts a factor into a percentage change: 1.0 gives 0 and 1.25 gives 25. Rounding matters
// because 1.15f is stored as about 1.14999998, which yields 14.999998; a plain cast would make
// that 14 instead of 15.
int SpeechManager::Delta(float factor) {
    return static_cast<int>(std::nearbyint((static_cast<double>(factor) - 1.0) * 100.0));
}

// With a voice list attached, selectedVoice has to match one of its lines; an unknown line is
// logged and nothing is spoken, with no fallback to voiceName. The empty filename passed on means
// play, not save.
void SpeechManager::SpeakWithRESTAPI(const std::string& message) {
    if (azureVoicesList != nullptr) {
        const AzureVoice* voice = azureVoicesList->GetVoice(selectedVoice);
        if (voice == nullptr) {
            engine::Log::Error("An error occurred when attempting to synthesize speech audio.\nno voice \"" +
                               selectedVoice + "\" in the voice list");
            return;
        }
        SpeakWithRESTAPI(message, voice->Locale, voice->Name, pitch, rate, "");
    } else {
        SpeakWithRESTAPI(message, Synthesize::GetVoiceLocale(voiceName), Synthesize::ConvertVoiceNametoString(voiceName),
                         pitch, rate, "");
    }
}

// Pitch comes before rate in these overloads. Both are floats, so the compiler will not notice a
// swap.
void SpeechManager::SpeakWithRESTAPI(const std::string& message, const AzureVoice& azureVoice, float p, float r,
                                     const std::string& filename) {
    SpeakWithRESTAPI(message, azureVoice.Locale, azureVoice.Name, p, r, filename);
}

void SpeechManager::SpeakWithRESTAPI(const std::string& message, CognitiveServicesTTS::VoiceName name, float p,
                                     float r, const std::string& filename) {
    SpeakWithRESTAPI(message, Synthesize::GetVoiceLocale(name), Synthesize::ConvertVoiceNametoString(name), p, r,
                     filename);
}

void SpeechManager::SpeakWithRESTAPI(const std::string& message, const std::string& locale,
                                     const std::string& voice, float p, float r, const std::string& filename) {
    engine::Log::Info("Starting Cognitive Services Speech API synthesize request code execution.");
    try {
        Synthesize::InputOptions o;
        o.RequestUri = SpeechSettings::SynthesisUri(SpeechServiceRegion);
        o.Text = message;
        o.VoiceType = CognitiveServicesTTS::Gender::Female;
        o.Locale = locale;
        o.VoiceName = voice;
        // Has to stay a RIFF format with PCM samples: AudioWithHeaderToSamples rejects anything
        // else.
        o.OutputFormat = CognitiveServicesTTS::AudioOutputFormat::Riff24Khz16BitMonoPcm;
        o.PitchDelta = Delta(p);
        o.RateDelta = Delta(r);
        // The token is fetched for each request, so a renewed one is picked up without further
        // work.
        o.AuthorizationToken = "Bearer " + CurrentToken();
        Synthesize synth;
        StartSequence(WaitAndPlayRoutineREST(synth.Speak(nullptr, o), filename));
    } catch (const std::exception& e) {
        engine::Log::Error(std::string("An error occurred when attempting to synthesize speech audio.\n") + e.what());
    }
}

void SpeechManager::TestSpeak() { SpeakWithRESTAPI(testSentence); }

// Both parameters are by value because the caller's arguments are gone by the time the answer
// arrives.
engine::Sequence SpeechManager::WaitAndPlayRoutineREST(std::future<Synthesize::Result> speakTask,
                                                       std::string filename) {
    co_await engine::WaitUntil([&speakTask] { return Ready(speakTask); });
    Synthesize::Result result = speakTask.get();
    if (!result.Succeeded()) {
        engine::Log::Error("An error occurred during audio stream conversion and playback.\nsynthesis failed: " +
                           result.error);
        // Failures are counted too, so completedRequests tells how many requests have ended, not
        // how many succeeded.
        ++completedRequests;
        co_return;
    }
    // Comes before the count goes up, so whoever watches completedRequests finds the clip already
    // played or written.
    PlayAudio(result.audio, filename);
    ++completedRequests;
}

// Decodes the answer and keeps it in lastClip whether it is then saved or played. A filename sends
// it to disk without playing it, and the result is that of the write; without one an audio source
// is needed.
bool SpeechManager::PlayAudio(const std::string& audio, const std::string& filename) {
    engine::Log::Debug("Playing audio stream of " + std::to_string(audio.size()) + " bytes");
    if (audio.empty()) return false;
    const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(audio.data()), audio.size());
    std::vector<float> samples;
    int count = 0, frequency = 0;
    std::string error;
    if (!AudioWithHeaderToSamples(bytes, samples, count, frequency, error)) {
        engine::Log::Error("An error occurred during audio stream conversion and playback.\n" + error);
        return false;
    }
    engine::Log::Debug("Speech audio: " + std::to_string(count) + " samples at " + std::to_string(frequency) + " Hz");
    auto clip = ToClip("Speech", std::move(samples), count, frequency);
    if (!clip) {
        engine::Log::Error("An error occurred during audio stream conversion and playback.\nthe clip could not be made");
        return false;
    }
    lastClip = clip;
    if (!filename.empty()) return SaveAudioClip(*clip, filename);
    if (audioSource == nullptr) return false;
    audioSource->clip = clip;
    audioSource->Play();
    audioSource->SetTime(0.0f);
    return true;
}

// Adds the extension unless it is there in any letter case: "hello" becomes "hello.wav",
// "Hello.WAV" stays, "a.mp3" becomes "a.mp3.wav". Relative names are placed under the platform's
// data folder.
std::filesystem::path SpeechManager::WavPath(const std::string& filename) {
    std::string name = filename;
    auto lower = [](std::string s) {
        for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return s;
    };
    // The length test comes first because size() - 4 would wrap around for a shorter name.
    if (name.size() < 4 || lower(name.substr(name.size() - 4)) != ".wav") name += ".wav";
    std::filesystem::path p(name);
    return p.is_absolute() ? p : engine::Platform::DataDir() / p;
}

bool SpeechManager::SaveAudioClip(const engine::AudioClip& audio, const std::string& filename) {
    // Trimming affects only the written file; the clip itself keeps its samples.
    return WavWriter::Write(WavPath(filename), WavWriter::Trim(audio.Samples()), audio.Frequency());
}

// Joins a low and a high byte into a signed 16-bit sample and scales it to -1 up to just below 1:
// 00 40 is 16384, giving 0.5, and 00 80 is -32768, giving -1.
float SpeechManager::BytesToFloat(std::uint8_t firstByte, std::uint8_t secondByte) {
    const auto s = static_cast<std::int16_t>(static_cast<std::uint16_t>(secondByte << 8 | firstByte));
    return static_cast<float>(s) / 32768.0f;
}

std::int32_t SpeechManager::BytesToInt(std::span<const std::uint8_t> bytes, std::size_t offset) {
    // Comparing by subtraction, after checking offset, avoids the overflow that offset + 4 could
    // have with a huge offset.
    if (offset > bytes.size() || bytes.size() - offset < 4) throw std::out_of_range("BytesToInt past the end");
    return static_cast<std::int32_t>(U32(bytes, offset));
}

// Makes a mono clip of the first sampleCount samples. Surplus data is cut off, while a negative
// count or one larger than the data gives null.
std::shared_ptr<engine::AudioClip> SpeechManager::ToClip(const std::string& name, std::vector<float> audioData,
                                                         int sampleCount, int frequency) {
    if (sampleCount < 0 || static_cast<std::size_t>(sampleCount) > audioData.size()) return nullptr;
    audioData.resize(static_cast<std::size_t>(sampleCount));
    return engine::AudioClip::Create(name, std::move(audioData), 1, frequency);
}

// Walks the RIFF chunks, skipping unknown ones, until "data" is reached; "fmt " has to come before
// it. Only the first channel is kept. On failure samples is empty and sampleCount 0, but frequency
// may already be set.
bool SpeechManager::AudioWithHeaderToSamples(std::span<const std::uint8_t> wav, std::vector<float>& samples,
                                             int& sampleCount, int& frequency, std::string& error) {
    samples.clear();
    sampleCount = 0;
    frequency = 0;
    // The comma operator is at work in these returns: error is assigned first, then false is
    // returned.
    if (wav.size() > maxAudioBytes) return error = "WAV data larger than " + std::to_string(maxAudioBytes) + " bytes", false;
    if (wav.size() < 12 || std::memcmp(wav.data(), "RIFF", 4) != 0 || std::memcmp(wav.data() + 8, "WAVE", 4) != 0)
        return error = "not a RIFF WAVE file (" + std::to_string(wav.size()) + " bytes)", false;

    int channels = 0, bits = 0;
    bool haveFormat = false;
    std::size_t pos = 12;
    while (true) {
        // pos does not pass wav.size(), since the loop only advances within left, so this
        // subtraction cannot wrap.
        if (wav.size() - pos < 8) return error = "WAV file without a \"data\" chunk", false;
        const std::uint32_t size = U32(wav, pos + 4);
        const std::size_t body = pos + 8;
        const std::size_t left = wav.size() - body;
        if (std::memcmp(wav.data() + pos, "data", 4) == 0) {
            // Without a format, channels and bits are still 0, and the division by step below
            // would be a division by zero.
            if (!haveFormat) return error = "WAV \"data\" chunk before its \"fmt \" chunk", false;
            if (size > left) return error = "WAV \"data\" chunk of " + std::to_string(size) + " bytes in " +
                                            std::to_string(left) + " remaining bytes", false;
            const std::size_t step = static_cast<std::size_t>(channels) * static_cast<std::size_t>(bits / 8);
            // Integer division drops an incomplete last frame: 4002 bytes of 16-bit stereo have a
            // step of 4 and give 1000 frames.
            const std::size_t frames = size / step;
            // Tested before the resize, so an overlong clip costs no allocation.
            if (frames > engine::AudioClip::maxSamples) return error = "WAV data too long", false;
            samples.resize(frames);
            for (std::size_t i = 0; i < frames; ++i) {
                const std::size_t at = body + i * step;
                // Reading only at the start of each frame selects the first channel. 16-bit
                // samples are signed, but 8-bit ones are unsigned around 128: 0 gives -1 and 192
                // gives 0.5.
                samples[i] = bits == 16 ? BytesToFloat(wav[at], wav[at + 1])
                                        : (static_cast<float>(wav[at]) - 128.0f) / 128.0f;
            }
            sampleCount = static_cast<int>(frames);
            return true;
        }
        if (size > left) return error = "WAV chunk of " + std::to_string(size) + " bytes in " +
                                        std::to_string(left) + " remaining bytes", false;
        if (std::memcmp(wav.data() + pos, "fmt ", 4) == 0) {
            // The fields read below reach up to byte 15 of the chunk. The size check above has
            // already shown that the chunk lies within the data.
            if (size < 16) return error = "WAV \"fmt \" chunk too short", false;
            const std::uint16_t tag = U16(wav, body);
            channels = U16(wav, body + 2);
            const std::uint32_t rate = U32(wav, body + 4);
            bits = U16(wav, body + 14);
            if (tag != 1) return error = "WAV format " + std::to_string(tag) + " is not PCM", false;
            if (channels < 1 || channels > 2) return error = "WAV with " + std::to_string(channels) + " channels", false;
            if (bits != 8 && bits != 16) return error = "WAV with " + std::to_string(bits) + "-bit samples", false;
            if (rate < static_cast<std::uint32_t>(engine::AudioClip::minFrequency) ||
                rate > static_cast<std::uint32_t>(engine::AudioClip::maxFrequency))
                return error = "WAV sample rate " + std::to_string(rate) + " Hz out of range", false;
            frequency = static_cast<int>(rate);
            haveFormat = true;
        }
        // Chunks are padded to an even size.
        const std::size_t advance = static_cast<std::size_t>(size) + (size & 1u);
        // Only a final odd-sized chunk without its padding byte gets here: with size 3 and 3 bytes
        // left, advance is 4. Going on would put pos past the end.
        if (advance > left) return error = "WAV file without a \"data\" chunk", false;
        pos = body + advance;
    }
}

// Reads headerless audio as little-endian 16-bit samples and keeps the first channel of stereo.
// For 4000 bytes of 16-bit stereo the count is 2000, halved to 1000, and the cap (4000 - 2) / 4 +
// 1 is also 1000.
std::vector<float> SpeechManager::FixedRAWAudioToSamples(std::span<const std::uint8_t> wavAudio, int channelCount,
                                                         int resolution, int& sampleCount) {
    sampleCount = 0;
    // A smaller resolution would make resolution / 8 zero, and the count below divides by it.
    if (resolution < 8) return {};
    const std::size_t step = channelCount == 2 ? 4 : 2;
    std::size_t count = wavAudio.size() / static_cast<std::size_t>(resolution / 8);
    if (channelCount == 2) count /= 2;
    // Never past the end: a count the data cannot fill is cut to what it holds.
    count = std::min(count, wavAudio.size() >= 2 ? (wavAudio.size() - 2) / step + 1 : 0);
    std::vector<float> out(count);
    for (std::size_t i = 0; i < count; ++i) out[i] = BytesToFloat(wavAudio[i * step], wavAudio[i * step + 1]);
    sampleCount = static_cast<int>(count);
    return out;
}

} // namespace ostrane
