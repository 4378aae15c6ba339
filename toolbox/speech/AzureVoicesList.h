#pragma once
// ---------------------------------------------------------------------------
// AzureVoicesList: downloads the speech service's voice list and keeps the
// neural voices of five locales (VoicesContainer), for a voice picker.
//
//   AzureVoicesList list;                 // region and key from [speech]
//   auto done = list.GetVoicesList();     // runs on a worker thread
//   ... once done is ready: list.voicesList(), list.GetVoice(line)
//
// A failed download or an answer that is not a voice list is logged and
// keeps the voices there were. Safe to read from the main thread while a
// download runs.
// ---------------------------------------------------------------------------
#include <future>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "toolbox/speech/VoicesContainer.h"

namespace ostrane {

class AzureVoicesList {
public:
    AzureVoicesList();

    std::string speechServiceRegion = "westeurope";
    std::string speechServiceAPIKey;   // secret

    std::vector<std::string> voicesList() const;
    // A copy of the voice of that line; the pointer form stays valid until
    // the next download replaces the list.
    const SpeechManager::AzureVoice* GetVoice(const std::string& voiceLine) const;
    VoicesContainer voices() const;

    // Starts the download of the region's list; the future says whether it
    // replaced the voices.
    std::future<bool> GetVoicesList();
    // One blocking download from uri; true when it replaced the voices.
    bool GetRequest(const std::string& uri);
    // Reads a JSON array of voice records, then Filter(); false (logged) when
    // it is not one.
    bool ManageList(const std::string& list);

private:
    mutable std::mutex mutex;
    VoicesContainer container;
};

} // namespace ostrane
