/*
 * Fetches the region's voice list over HTTP and swaps it in for the current one. GetVoicesList
 * runs GetRequest on a worker thread, and a successful answer goes on to ManageList to be parsed
 * and filtered. The mutex guards only container; speechServiceAPIKey is read on the worker without
 * it, so leave the key alone while a download runs.
 */
#include "toolbox/speech/AzureVoicesList.h"

#include "engine/core/Log.h"
#include "toolbox/speech/SpeechSettings.h"

namespace ostrane {

AzureVoicesList::AzureVoicesList()
    : speechServiceRegion(SpeechSettings::Region()), speechServiceAPIKey(SpeechSettings::ApiKey()) {}

std::vector<std::string> AzureVoicesList::voicesList() const {
    std::lock_guard lock(mutex);
    return container.voicesList();
}

const SpeechManager::AzureVoice* AzureVoicesList::GetVoice(const std::string& voiceLine) const {
    std::lock_guard lock(mutex);
    return container.GetVoice(voiceLine);
}

VoicesContainer AzureVoicesList::voices() const {
    std::lock_guard lock(mutex);
    return container;
}

std::future<bool> AzureVoicesList::GetVoicesList() {
    const std::string uri = SpeechSettings::VoicesListUri(speechServiceRegion);
    // A future from std::async waits in its destructor, so a caller that drops the result blocks
    // here until the download ends.
    return std::async(std::launch::async, [this, uri] { return GetRequest(uri); });
}

bool AzureVoicesList::GetRequest(const std::string& uri) {
    engine::HttpClient::Request request;
    request.method = "GET";
    request.url = uri;
    request.headers = {{"Ocp-Apim-Subscription-Key", speechServiceAPIKey}};
    const engine::HttpClient::Response r = SpeechSettings::Client().Send(request);
    const std::string last = uri.substr(uri.find_last_of('/') + 1);
    if (r.status != 0 && !r.Succeeded()) {
        engine::Log::Error(last + ": HTTP Error: " + r.error);
        return false;
    }
    if (!r.Succeeded()) {
        engine::Log::Error(last + ": Error: " + r.error);
        return false;
    }
    return ManageList(r.body);
}

bool AzureVoicesList::ManageList(const std::string& list) {
    std::string error;
    // The service's bare array is wrapped because the parser is given an object: [] becomes
    // {"azureVoices": []}.
    std::optional<VoicesContainer> read = VoicesContainer::FromJson("{\"azureVoices\": " + list + "}", error);
    if (!read) {
        engine::Log::Error("voices/list: Error: " + error);
        return false;
    }
    // Filtering works on the local copy before the lock is taken, so readers wait only for the
    // move.
    read->Filter();
    std::lock_guard lock(mutex);
    container = std::move(*read);
    return true;
}

} // namespace ostrane
