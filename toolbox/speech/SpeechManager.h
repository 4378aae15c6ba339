#pragma once
// ---------------------------------------------------------------------------
// SpeechManager: speaks with a cloud voice. It keeps an access token of the
// speech service fresh (a new Authentication every 540 s, each renewing its
// own token), sends a text with the chosen voice, pitch and rate, turns the
// answer's WAV data into an audio clip and plays it on audioSource, or writes
// it to a WAV file (how recorded speech is prepared).
//
// Region and key come from [speech] region and key (see SpeechSettings);
// with no key the component stays silent and says so once. The WAV readers
// check every header field and chunk size against the buffer: a short,
// truncated or hostile answer, or a format other than 8- or 16-bit PCM in
// one or two channels, is refused with one log line and plays nothing.
// ---------------------------------------------------------------------------
#include <cstdint>
#include <filesystem>
#include <future>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"
#include "engine/core/Sequence.h"
#include "toolbox/speech/Authentication.h"
#include "toolbox/speech/Synthesize.h"
#include "toolbox/speech/VoiceName.h"

namespace engine {
class AudioSource;
}

namespace ostrane {

class AzureVoicesList;

class SpeechManager : public engine::Component {
public:
    // The service's description of one voice.
    struct AzureVoice {
        std::string Name, DisplayName, LocalName, ShortName, Gender, Locale, LocaleName, SampleRateHertz, VoiceType,
            Status, WordsPerMinute;
    };

    // --- Settings ------------------------------------------------------------
    std::string SpeechServiceRegion = "westeurope";   // [speech] region
    std::string SpeechServiceAPIKey;                   // [speech] key; secret
    engine::AudioSource* audioSource = nullptr;        // the node's own when not set
    AzureVoicesList* azureVoicesList = nullptr;        // when set, voices are chosen from it
    CognitiveServicesTTS::VoiceName voiceName = CognitiveServicesTTS::VoiceName::enAUCatherine;
    std::string selectedVoice;                         // a voice line of the list
    float rate = 1.0f;                                 // 0..3
    float pitch = 1.0f;                                // 0.5..1.5
    static constexpr float authenticationPeriod = 540.0f;   // seconds between fresh Authentications

    // --- State ---------------------------------------------------------------
    std::string accessToken;   // the token of the last completed authentication
    bool isReady = false;      // a token has been received
    std::shared_ptr<engine::AudioClip> lastClip;   // the last clip made from an answer
    int completedRequests = 0;                     // answers handled (played, saved or refused)

    std::vector<std::string> voicesList() const;

    // --- Speaking ------------------------------------------------------------
    void SpeakWithRESTAPI(const std::string& message);
    void SpeakWithRESTAPI(const std::string& message, const AzureVoice& azureVoice, float pitch, float rate,
                          const std::string& filename);
    void SpeakWithRESTAPI(const std::string& message, CognitiveServicesTTS::VoiceName voiceName, float pitch,
                          float rate, const std::string& filename);
    void SpeakWithRESTAPI(const std::string& message, const std::string& locale, const std::string& voiceName,
                          float pitch, float rate, const std::string& filename);
    void TestSpeak();
    static constexpr const char* testSentence = "The pen is on the table, do you like it?";

    // (factor - 1) * 100, rounded half to even.
    static int Delta(float factor);
    // The token the next request sends: the live Authentication's (renewed)
    // token when there is one, else accessToken.
    std::string CurrentToken() const;

    // --- Audio conversions ---------------------------------------------------
    // Decodes, plays or saves; false when the audio was refused.
    bool PlayAudio(const std::string& audio, const std::string& filename);
    // Writes the clip trimmed of silence at both ends; ".wav" appended when
    // missing; a relative name goes to the application's data folder.
    static bool SaveAudioClip(const engine::AudioClip& audio, const std::string& filename);
    static std::filesystem::path WavPath(const std::string& filename);
    static float BytesToFloat(std::uint8_t firstByte, std::uint8_t secondByte);
    static std::int32_t BytesToInt(std::span<const std::uint8_t> bytes, std::size_t offset);
    static std::shared_ptr<engine::AudioClip> ToClip(const std::string& name, std::vector<float> audioData,
                                                     int sampleCount, int frequency);
    // RIFF WAVE PCM (8-bit unsigned or 16-bit signed, 1 or 2 channels; of a
    // stereo file the first channel) to mono samples. False, with the reason
    // in error, for anything else or anything that does not fit the buffer.
    static bool AudioWithHeaderToSamples(std::span<const std::uint8_t> wavAudio, std::vector<float>& samples,
                                         int& sampleCount, int& frequency, std::string& error);
    // Headerless 16-bit little-endian PCM; of two channels the first.
    static std::vector<float> FixedRAWAudioToSamples(std::span<const std::uint8_t> wavAudio, int channelCount,
                                                     int resolution, int& sampleCount);
    static constexpr std::size_t maxAudioBytes = 64u << 20;

    // --- Timed step sequences -------------------------------------------------
    engine::Sequence AuthenticationLoop();
    engine::Sequence AuthenticateSpeechService(std::future<std::string> authenticating);
    engine::Sequence WaitAndPlayRoutineREST(std::future<CognitiveServicesTTS::Synthesize::Result> speakTask,
                                            std::string filename);

    ~SpeechManager() override;
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    // Authentications of this component, newest last; older ones are
    // stopped when a fresh one has its token.
    std::vector<std::unique_ptr<CognitiveServicesTTS::Authentication>> authentications;
};

} // namespace ostrane
