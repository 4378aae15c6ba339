#pragma once
// ---------------------------------------------------------------------------
// AzureLocalTTSGenerator: records the toolkit's texts as clips before a
// build. Each enabled block lists texts (or takes them from the
// localisation table by key fragments) and a voice; every text is spoken by
// the scene's SpeechManager and written to
// <outputRoot>/Speeches/<language folder>/<name>.wav, the name being the
// MD5 of the cleaned text (the name TextToSpeech looks for) unless
// useSubject, useCode or a short name is asked for.
// ---------------------------------------------------------------------------
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Sequence.h"
#include "toolbox/speech/SpeechManager.h"
#include "toolbox/speech/StringsGenerator.h"
#include "toolbox/speech/TextToSpeech.h"
#include "toolbox/speech/VoiceName.h"

namespace ostrane {
class AzureVoicesList;
}

namespace ostrane::toolbox::tts {

class AzureLocalTTSGenerator : public engine::Component {
public:
    struct LocalizationString {
        std::string code;   // the text's key, or ""
        std::string text;
    };

    class TextBlock {
    public:
        bool enabled = true;
        std::string subject;
        bool autoFillList = false;
        ostrane::AzureVoicesList* azureVoicesList = nullptr;
        CognitiveServicesTTS::VoiceName voiceName = CognitiveServicesTTS::VoiceName::enUSJessaNeural;
        std::string selectedVoice;
        bool convertDates = true;
        float rate = 1.0f;
        float pitch = 1.0f;
        TextToSpeech::Languages m_language = TextToSpeech::Languages::enus;
        std::vector<std::string> containing;
        std::vector<LocalizationString> list;
        StringsGenerator* stringGenerator = nullptr;

        const ostrane::SpeechManager::AzureVoice* azureVoice() const;
        std::vector<std::string> voicesList() const;
        TextToSpeech::Languages language() const;
        void FillList();
        void Clear() { list.clear(); }
    };

    std::vector<TextBlock> blocks;
    bool onlyIfAbsent = false;
    float callsDelay = 0.01f;   // seconds between two requests
    bool useHash = true;
    bool useSubject = false;
    bool useCode = false;
    std::filesystem::path outputRoot;   // the content folder the clips go into ("Speeches/..." below it)

    void TextGenerate();
    void Generate(const TextBlock& block, const std::filesystem::path& folder, float delay);
    bool Exist(const std::string& subject, const LocalizationString& entry, TextToSpeech::Languages language) const;
    std::string GenerateName(const std::string& subject, const LocalizationString& entry) const;
    static std::string StringMD5(const std::string& text);
    // Every dd/mm/yyyy date written in words in the language.
    static std::string ConvertDates(const std::string& text, TextToSpeech::Languages language);

    int scheduled = 0;   // requests started by Generate

private:
    engine::Sequence SpeakLater(float delay, std::string text, TextBlock block, std::string file);
};

} // namespace ostrane::toolbox::tts
