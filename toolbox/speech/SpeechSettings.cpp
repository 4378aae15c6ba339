/*
 * Turns the [speech] settings into ready values: defaults are filled in, the three service
 * addresses are put together, and an HTTP client gets its timeouts. Each getter asks
 * engine::Settings anew when called and keeps nothing. The address builders share Endpoint, and a
 * base address from there replaces the host made from region, which then has no effect.
 */
#include "toolbox/speech/SpeechSettings.h"

#include "engine/core/Settings.h"

namespace ostrane {

std::string SpeechSettings::Region() {
    const std::string region = engine::Settings::Get("speech", "region");
    return region.empty() ? "westeurope" : region;
}

std::string SpeechSettings::ApiKey() { return engine::Settings::Get("speech", "key"); }

// The path constants begin with a slash, so trailing ones are removed here: "base//" becomes
// "base". A value of slashes alone ends up empty and counts as not set.
std::string SpeechSettings::Endpoint() {
    std::string e = engine::Settings::Get("speech", "endpoint");
    while (!e.empty() && e.back() == '/') e.pop_back();
    return e;
}

std::string SpeechSettings::TokenUri(const std::string& region) {
    const std::string e = Endpoint();
    return (e.empty() ? "https://" + region + ".api.cognitive.microsoft.com" : e) + tokenPath;
}

std::string SpeechSettings::SynthesisUri(const std::string& region) {
    const std::string e = Endpoint();
    return (e.empty() ? "https://" + region + ".tts.speech.microsoft.com" : e) + synthesisPath;
}

std::string SpeechSettings::VoicesListUri(const std::string& region) {
    const std::string e = Endpoint();
    return (e.empty() ? "https://" + region + ".tts.speech.microsoft.com" : e) + voicesListPath;
}

std::string SpeechSettings::AppId() { return engine::Settings::Get("speech", "app_id"); }
std::string SpeechSettings::ClientId() { return engine::Settings::Get("speech", "client_id"); }
std::string SpeechSettings::UserAgent() { return engine::Settings::Get("speech", "user_agent", "Altuvo"); }

bool SpeechSettings::Narration() {
    const std::string v = engine::Settings::Get("speech", "narration", "0");
    // The match is exact, so "True" or "ON" leaves narration off.
    return v == "1" || v == "true" || v == "on" || v == "yes";
}

engine::HttpClient SpeechSettings::Client() {
    engine::HttpClient c;
    c.connectTimeout = engine::Settings::GetNumber("speech", "connect_timeout", 5.0);
    c.timeout = engine::Settings::GetNumber("speech", "timeout", 20.0);
    return c;
}

} // namespace ostrane
