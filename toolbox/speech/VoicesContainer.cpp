/*
 * Reads a voice list from JSON, narrows it to the wanted voices and translates between a voice and
 * its picker line. FromJson fills a container without filtering, so Filter is a separate step for
 * the caller. GetLine builds the text for both voicesList and GetVoice, which is why a picked line
 * can be matched back to its voice.
 */
#include "toolbox/speech/VoicesContainer.h"

#include <algorithm>

#include <nlohmann/json.hpp>

namespace ostrane {

std::vector<std::string> VoicesContainer::voicesList() const {
    std::vector<std::string> lines;
    lines.reserve(azureVoices.size());
    for (const auto& v : azureVoices) lines.push_back(GetLine(v));
    return lines;
}

// Returns the first voice whose line matches, so of two with equal lines the later one is not
// reachable here. The pointer refers into azureVoices and must not be kept across Filter or other
// changes to that vector.
const SpeechManager::AzureVoice* VoicesContainer::GetVoice(const std::string& line) const {
    for (const auto& v : azureVoices)
        if (GetLine(v) == line) return &v;
    return nullptr;
}

std::string VoicesContainer::GetLine(const SpeechManager::AzureVoice& voice) {
    if (voice.Gender.empty()) return "";
    return voice.Locale + "/" + voice.Gender.substr(0, 1) + "/" + voice.DisplayName;
}

void VoicesContainer::Filter() {
    // Walking from the back means an erase shifts only entries already checked.
    for (std::size_t i = azureVoices.size(); i-- > 0;) {
        const auto& v = azureVoices[i];
        const bool wanted = v.VoiceType == TAG_NEURAL &&
                            std::find(localesString.begin(), localesString.end(), v.Locale) != localesString.end();
        if (!wanted) azureVoices.erase(azureVoices.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

std::optional<VoicesContainer> VoicesContainer::FromJson(const std::string& text, std::string& error) {
    // With exceptions turned off, malformed text yields a discarded value, which the next check
    // turns into an error message.
    const nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        error = "the voice list is not JSON";
        return std::nullopt;
    }
    const auto list = doc.find("azureVoices");
    if (list == doc.end() || !list->is_array()) {
        error = "the voice list is not an array of voices";
        return std::nullopt;
    }
    VoicesContainer c;
    for (const auto& item : *list) {
        if (!item.is_object()) {
            error = "the voice list holds an entry that is not a voice";
            return std::nullopt;
        }
        SpeechManager::AzureVoice v;
        // Numbers and booleans are kept as their JSON text, so 48000 becomes "48000"; a null,
        // array or object leaves the field "".
        auto field = [&item](const char* name, std::string& to) {
            const auto it = item.find(name);
            if (it == item.end()) return;
            if (it->is_string()) to = it->get<std::string>();
            else if (it->is_number() || it->is_boolean()) to = it->dump();
        };
        field("Name", v.Name);
        field("DisplayName", v.DisplayName);
        field("LocalName", v.LocalName);
        field("ShortName", v.ShortName);
        field("Gender", v.Gender);
        field("Locale", v.Locale);
        field("LocaleName", v.LocaleName);
        field("SampleRateHertz", v.SampleRateHertz);
        field("VoiceType", v.VoiceType);
        field("Status", v.Status);
        field("WordsPerMinute", v.WordsPerMinute);
        c.azureVoices.push_back(std::move(v));
    }
    return c;
}

} // namespace ostrane
