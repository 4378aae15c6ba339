#include "app/speech/SpeechClipGenerator.h"

#include "app/speech/EspeakSynthesizer.h"
#include "engine/core/Log.h"
#include "menu/LanguageManager.h"
#include "toolbox/speech/TextToSpeech.h"
#include "toolbox/speech/WavWriter.h"

namespace {

constexpr int kClipRate = 24000;

} // namespace

const std::vector<std::string>& SpeechClipGenerator::NarratedKeys() {
    static const std::vector<std::string> keys{"Presentation", "Presentation2", "Help_MSG1", "Help_MSG2"};
    return keys;
}

int SpeechClipGenerator::Generate(const std::filesystem::path& contentDir) {
    using ostrane::toolbox::SystemLanguage;
    using ostrane::toolbox::TextToSpeech;
    LanguageManager::FillDictionary();
    EspeakSynthesizer synth;
    struct Language {
        LanguageManager::Language table;
        SystemLanguage system;
        const char* espeak;
    };
    const Language languages[] = {{LanguageManager::Language::EN, SystemLanguage::English, "en-us"},
                                  {LanguageManager::Language::IT, SystemLanguage::Italian, "it"}};
    int written = 0;
    for (const Language& l : languages) {
        for (const std::string& key : NarratedKeys()) {
            const std::string text = LanguageManager::GetStringItem(key, l.table);
            if (text.empty()) {
                engine::Log::Error("speech clips: no text for the key " + key);
                return -1;
            }
            const auto pcm = synth.Speak(TextToSpeech::CleanString(text), l.espeak, false, 0, 0, kClipRate);
            if (!pcm || pcm->empty()) return -1;
            std::vector<float> samples(pcm->size());
            for (std::size_t i = 0; i < pcm->size(); ++i) samples[i] = static_cast<float>((*pcm)[i]) / 32768.0f;
            const std::filesystem::path file = contentDir / (TextToSpeech::LocalClipPath(text, l.system) + ".wav");
            if (!ostrane::WavWriter::Write(file, ostrane::WavWriter::Trim(samples), kClipRate)) return -1;
            ++written;
        }
    }
    return written;
}
