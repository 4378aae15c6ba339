#pragma once
// ---------------------------------------------------------------------------
// Synthesize: one speech synthesis request to the cloud speech service. The
// text goes out as an SSML document with the chosen voice, pitch and rate;
// the answer is the spoken audio in the requested format.
//
//   CognitiveServicesTTS::Synthesize synth;
//   Synthesize::InputOptions o;
//   o.RequestUri = base + "/cognitiveservices/v1";
//   o.AuthorizationToken = "Bearer " + token;
//   o.Text = "Brace, brace!";
//   auto answer = synth.Speak(nullptr, o);           // std::future<Result>
//
// The three identifying headers (application id, client id, product name)
// are the settings [speech] app_id, client_id and user_agent. A request has
// the connect and total timeouts [speech] connect_timeout and timeout
// (seconds, defaults 5 and 20). An answer with an error status is reported
// as a failure (its body is not audio); the status name is logged either
// way. Never logs the token.
// ---------------------------------------------------------------------------
#include <atomic>
#include <future>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/net/HttpClient.h"
#include "toolbox/speech/AudioOutputFormat.h"
#include "toolbox/speech/Gender.h"
#include "toolbox/speech/VoiceName.h"

namespace CognitiveServicesTTS {

class Synthesize {
public:
    using Headers = std::vector<std::pair<std::string, std::string>>;

    class InputOptions {
    public:
        std::string RequestUri;
        AudioOutputFormat OutputFormat = AudioOutputFormat::Riff24Khz16BitMonoPcm;
        std::string Locale = "en-us";
        Gender VoiceType = Gender::Female;
        std::string VoiceName = "Microsoft Server Speech Text to Speech Voice (en-US, JessaNeural)";
        int PitchDelta = 0;   // percent
        int RateDelta = 0;    // percent
        std::string AuthorizationToken;   // the whole header value: "Bearer " and the token
        std::string Text;

        // The request headers, computed on each call, in the order they are sent.
        Headers GetHeaders() const;
    };

    // The outcome of Speak: the answer's bytes when error is empty.
    struct Result {
        long status = 0;
        std::string error;
        std::string audio;
        bool Succeeded() const { return error.empty(); }
    };

    Synthesize();

    // Sends the request on a worker thread. cancel, when given and set, ends
    // the exchange early.
    std::future<Result> Speak(std::shared_ptr<std::atomic<bool>> cancel, const InputOptions& inputOptions);

    static std::string GenerateSsml(const std::string& locale, const std::string& gender, const std::string& voicename,
                                    const std::string& text, int pitchdelta, int rateDelta);
    static const char* OutputFormatHeader(AudioOutputFormat format);
    // The full service name of a voice; a value outside the table names enUSJessaNeural.
    static std::string ConvertVoiceNametoString(VoiceName voicename);
    // The locale inside a full name ("en-US"): five characters from index 46.
    static std::string GetVoiceLocale(VoiceName voicename);
    static std::string GetVoiceLocale(const std::string& fullName);

    static constexpr const char* ssmlNamespace = "http://www.w3.org/2001/10/synthesis";
    static constexpr const char* voiceNamePrefix = "Microsoft Server Speech Text to Speech Voice (";

    // Escapes &, <, > (and " in attributes) for an XML document.
    static std::string EscapeXml(const std::string& text, bool attribute);

private:
    engine::HttpClient client;
};

} // namespace CognitiveServicesTTS
