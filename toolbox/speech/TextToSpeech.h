#pragma once
// ---------------------------------------------------------------------------
// TextToSpeech: speaks texts from recorded clips. The clip of a text is the
// audio resource "Speeches/<language folder>/<MD5 of the text>", the hash
// being Encrypter::CalculateMD5 of the text with every line break replaced
// by ": " (CleanString); the language folders are "enus", "itIT", "deDE".
// The clips are made before a build by the clip generator.
//
// Speaking is on only when useVoice and preferLocal are both set; a text
// without a clip is logged and takes no time. A scene change and disabling
// the component mute it (Silence).
// ---------------------------------------------------------------------------
#include <cstdint>
#include <memory>
#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"
#include "toolbox/presentation/LocalizationLanguage.h"

namespace engine {
class AudioSource;
}

namespace ostrane::toolbox {

class TextToSpeech : public engine::Component {
public:
    enum class Gender : std::int32_t { Male = 0, Female = 1 };
    enum class Languages : std::int32_t { enus = 0, itIT = 1, deDE = 2 };

    static constexpr float CHARECTER_DURATION = 0.07f;   // seconds of speech per character

    // --- Settings ------------------------------------------------------------
    bool m_useVoice = true;
    bool m_preferLocal = false;        // the recorded clips are used; when false nothing is spoken
    bool initAtStart = true;
    Gender gender = Gender::Female;
    bool useLocalizetionManagerLanguage = true;   // the language of the localisation table
    SystemLanguage m_language = SystemLanguage::English;
    engine::AudioSource* audioSource = nullptr;
    bool initialized = false;

    bool useVoice() const { return m_useVoice; }
    void SetUseVoice(bool on) { m_useVoice = on; }
    bool preferLocal() const { return m_preferLocal; }
    void SetPreferLocal(bool on) { m_preferLocal = on; }
    bool isSpeaking() const { return false; }
    SystemLanguage language() const;

    // --- Speaking (lengths in seconds; 0 when nothing plays) -------------------
    void Speak(const std::string& message);
    void Speak(const std::string& message, float volume);
    float Speak(const std::string& message, Gender gender, float volume);
    float Speak(const std::string& message, Gender gender, SystemLanguage language, float volume);
    void Speak(const std::string& message, float& duration, float volume);
    void Silence();

    // --- Clip names ------------------------------------------------------------
    static std::shared_ptr<engine::AudioClip> GetLocalClip(const std::string& message, SystemLanguage language);
    static std::shared_ptr<engine::AudioClip> GetLocalClipByKey(const std::string& key, SystemLanguage language);
    static std::string LocalClipPath(const std::string& message, SystemLanguage language);
    static std::string LocalClipPathByKey(const std::string& key, SystemLanguage language);
    static std::string CleanString(const std::string& text);
    static std::string GetLanguageString(SystemLanguage language);
    static Languages GetLanguage(SystemLanguage language);
    static SystemLanguage GetSystemLanguage(Languages language);
    static const char* LanguageName(Languages language);   // the folder name

    void Awake() override;
    void Update() override;   // a change of the active scene silences
    void OnDestroy() override;

protected:
    void InitializeComponents();

private:
    std::string sceneAtStart;   // a scene change silences
};

} // namespace ostrane::toolbox
