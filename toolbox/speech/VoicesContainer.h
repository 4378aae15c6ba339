#pragma once
// ---------------------------------------------------------------------------
// VoicesContainer: the voices of the speech service's voice list that the
// toolkit offers, each also as a one-line description for a voice picker:
// locale "/" gender initial "/" display name ("it-IT/F/Isabella").
// ---------------------------------------------------------------------------
#include <optional>
#include <string>
#include <vector>

#include "toolbox/speech/SpeechManager.h"

namespace ostrane {

class VoicesContainer {
public:
    static constexpr const char* TAG_NEURAL = "Neural";
    std::vector<SpeechManager::AzureVoice> azureVoices;
    std::vector<std::string> localesString{"it-IT", "de-DE", "en-US", "de-CH", "de-AT"};

    std::vector<std::string> voicesList() const;
    const SpeechManager::AzureVoice* GetVoice(const std::string& line) const;
    // "" for a voice without a gender (the list must not hold one).
    static std::string GetLine(const SpeechManager::AzureVoice& voice);
    // Keeps the neural voices of localesString.
    void Filter();
    // Reads {"azureVoices": [...]}: the fields are matched by name, missing
    // ones stay "". nullopt (with the reason in error) for anything that is
    // not such a document.
    static std::optional<VoicesContainer> FromJson(const std::string& text, std::string& error);
};

} // namespace ostrane
