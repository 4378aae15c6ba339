#pragma once
// ---------------------------------------------------------------------------
// SpeechSettings: where the cloud speech service is and how long to wait
// for it, from the settings file's [speech] section (environment overrides
// ALTUVO_SPEECH_<KEY>):
//
//   region            service region; endpoints are https://<region>.api.cognitive.microsoft.com
//                     (token), https://<region>.tts.speech.microsoft.com (synthesis, voice list)
//   endpoint          when set, one base address for all three instead (the local speech service)
//   key               the subscription key (secret: never logged or shown)
//   app_id, client_id 32 upper-case hexadecimal digits each, sent with every synthesis
//   user_agent        the client product name sent with every synthesis
//   connect_timeout, timeout   seconds (defaults 5 and 20)
//   narration         1 speaks the presentation screens and help messages
// ---------------------------------------------------------------------------
#include <string>

#include "engine/net/HttpClient.h"

namespace ostrane {

class SpeechSettings {
public:
    static std::string Region();   // "westeurope" when not set
    static std::string ApiKey();
    static std::string TokenUri(const std::string& region);
    static std::string SynthesisUri(const std::string& region);
    static std::string VoicesListUri(const std::string& region);
    static std::string AppId();
    static std::string ClientId();
    static std::string UserAgent();
    static bool Narration();
    // An HTTP client with the [speech] timeouts.
    static engine::HttpClient Client();

    static constexpr const char* tokenPath = "/sts/v1.0/issueToken";
    static constexpr const char* synthesisPath = "/cognitiveservices/v1";
    static constexpr const char* voicesListPath = "/cognitiveservices/voices/list";

private:
    // The [speech] endpoint without a trailing "/", or "" when not set.
    static std::string Endpoint();
};

} // namespace ostrane
