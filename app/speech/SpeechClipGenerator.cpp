/*
 * Renders a fixed set of texts to WAV files, once per language. Generate gathers the menu texts by
 * key and, when a localisation folder is given, the lines SpokenLines selects from it. Each text
 * is then cleaned, synthesised, converted to float, trimmed and written under the path
 * TextToSpeech derives from it. The first failure ends the run with -1, and clips written before
 * it stay on disk.
 */
#include "app/speech/SpeechClipGenerator.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "app/speech/EspeakSynthesizer.h"
#include "engine/core/Log.h"
#include "menu/LanguageManager.h"
#include "toolbox/presentation/LocalizationManager.h"
#include "toolbox/speech/TextToSpeech.h"
#include "toolbox/speech/WavWriter.h"

namespace {

constexpr int kClipRate = 24000;

} // namespace

const std::vector<std::string>& SpeechClipGenerator::NarratedKeys() {
    static const std::vector<std::string> keys{"Presentation", "Presentation2", "Help_MSG1", "Help_MSG2"};
    return keys;
}

const std::vector<std::string>& SpeechClipGenerator::SpokenGroups() {
    static const std::vector<std::string> groups{"Briefing"};
    return groups;
}

std::vector<std::pair<std::string, std::string>> SpeechClipGenerator::SpokenLines(const std::filesystem::path& localizationDir) {
    using ostrane::toolbox::LocalizationManager;
    using ostrane::toolbox::SystemLanguage;
    std::vector<LocalizationManager::TranscriptionFile> files;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(localizationDir, error))
        if (entry.is_regular_file()) files.push_back({entry.path().string(), std::nullopt});
    if (error) engine::Log::Error("speech clips: the folder " + localizationDir.string() + " cannot be read: " + error.message());
    // Directory iteration has no defined order; sorting hands the files to the loader in the same
    // order on each run.
    std::sort(files.begin(), files.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
    for (auto& f : files) {
        std::ifstream in(f.name, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        // A file that could not be opened keeps its empty optional, which sets it apart from a
        // readable file with no content.
        if (in) f.text = text.str();
    }
    LocalizationManager::TranscriptionDictionary table = LocalizationManager::LoadTranscriptions(files);
    std::vector<std::pair<std::string, std::string>> lines;
    for (const std::string& key : table.idList().value_or(std::vector<std::string>{})) {
        const std::string group = key.substr(0, key.find('/'));
        // "Briefing/Door" belongs to the group "Briefing". The test for a slash is needed because
        // substr returns the whole key when there is none, so a bare "Briefing" would otherwise
        // pass as a member of the group.
        if (key.find('/') == std::string::npos ||
            std::find(SpokenGroups().begin(), SpokenGroups().end(), group) == SpokenGroups().end())
            continue;
        lines.emplace_back(table.GetTranscription(key, SystemLanguage::English), table.GetTranscription(key, SystemLanguage::Italian));
    }
    return lines;
}

int SpeechClipGenerator::Generate(const std::filesystem::path& contentDir, const std::filesystem::path& localizationDir) {
    using ostrane::toolbox::SystemLanguage;
    using ostrane::toolbox::TextToSpeech;
    // Has to run before the GetStringItem calls below, which read the menu's text table.
    LanguageManager::FillDictionary();
    EspeakSynthesizer synth;
    struct Language {
        LanguageManager::Language table;
        SystemLanguage system;
        const char* espeak;
    };
    // Each row names one language three ways: for the menu table, for the localisation and clip
    // path code, and for espeak-ng.
    const Language languages[] = {{LanguageManager::Language::EN, SystemLanguage::English, "en-us"},
                                  {LanguageManager::Language::IT, SystemLanguage::Italian, "it"}};
    const auto spoken = localizationDir.empty() ? std::vector<std::pair<std::string, std::string>>{} : SpokenLines(localizationDir);
    int written = 0;
    for (const Language& l : languages) {
        std::vector<std::string> texts;
        for (const std::string& key : NarratedKeys()) {
            texts.push_back(LanguageManager::GetStringItem(key, l.table));
            // A missing menu text stops the run, whereas an empty localisation line is skipped
            // further down, so a line may exist in one language alone.
            if (texts.back().empty()) {
                engine::Log::Error("speech clips: no text for the key " + key);
                return -1;
            }
        }
        for (const auto& [english, italian] : spoken) {
            const std::string& text = l.system == SystemLanguage::Italian ? italian : english;
            if (!text.empty()) texts.push_back(text);
        }
        for (const std::string& text : texts) {
            const auto pcm = synth.Speak(TextToSpeech::CleanString(text), l.espeak, false, 0, 0, kClipRate);
            if (!pcm || pcm->empty()) return -1;
            std::vector<float> samples(pcm->size());
            // Scales 16-bit samples to the range -1 to just under 1: -32768 becomes -1.0 and 16384
            // becomes 0.5.
            for (std::size_t i = 0; i < pcm->size(); ++i) samples[i] = static_cast<float>((*pcm)[i]) / 32768.0f;
            const std::filesystem::path file = contentDir / (TextToSpeech::LocalClipPath(text, l.system) + ".wav");
            if (!ostrane::WavWriter::Write(file, ostrane::WavWriter::Trim(samples), kClipRate)) return -1;
            ++written;
        }
    }
    return written;
}
