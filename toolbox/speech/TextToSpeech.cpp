/*
 * Speaks a text by playing a clip recorded for it beforehand. The shorter Speak overloads fill in
 * the male gender, the result of language() or full volume, and end in the four-argument one,
 * which turns text and language into a resource path, loads the clip and plays it on the
 * component's audio source. InitializeComponents finds or adds that source, which playback and
 * Silence share. Update compares the active scene's name with the remembered one and mutes on a
 * change.
 */
#include "toolbox/speech/TextToSpeech.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneManager.h"
#include "toolbox/presentation/LocalizationManager.h"
#include "toolbox/storage/Encrypter.h"

namespace ostrane::toolbox {

void TextToSpeech::Awake() {
    InitializeComponents();
    sceneAtStart = engine::SceneManager::ActiveName();
}

void TextToSpeech::Update() {
    if (engine::SceneManager::ActiveName() == sceneAtStart) return;
    // The new name is stored along with the muting, so one scene change silences once and not on
    // every later update.
    sceneAtStart = engine::SceneManager::ActiveName();
    Silence();
}

void TextToSpeech::OnDestroy() { Silence(); }

void TextToSpeech::InitializeComponents() {
    if (initialized) return;
    // A source assigned beforehand is kept; otherwise the node's own is taken, and a new one is
    // added only when the node has none.
    if (audioSource == nullptr) audioSource = node->GetComponent<engine::AudioSource>();
    if (audioSource == nullptr) {
        audioSource = node->AddComponent<engine::AudioSource>();
        audioSource->playOnAwake = false;
    }
    initialized = true;
}

SystemLanguage TextToSpeech::language() const {
    return useLocalizetionManagerLanguage ? LocalizationManager::settedLanguage() : m_language;
}

void TextToSpeech::Speak(const std::string& message) { Speak(message, 1.0f); }

void TextToSpeech::Speak(const std::string& message, float volume) {
    InitializeComponents();
    Speak(message, Gender::Male, language(), volume);
}

float TextToSpeech::Speak(const std::string& message, Gender g, float volume) {
    InitializeComponents();
    return Speak(message, g, language(), volume);
}

void TextToSpeech::Speak(const std::string& message, float& duration, float volume) {
    InitializeComponents();
    duration = Speak(message, Gender::Male, language(), volume);
}

// The gender is not used: text and language alone choose the clip. With voice or local clips
// switched off, or an empty message, it returns 0 before any lookup, so nothing is logged.
float TextToSpeech::Speak(const std::string& message, Gender, SystemLanguage lang, float volume) {
    if (!m_useVoice || message.empty() || !m_preferLocal) return 0.0f;
    std::shared_ptr<engine::AudioClip> clip = GetLocalClip(message, lang);
    if (!clip) {
        engine::Log::Info("Non trovo il file locale per la stringa: " + message);
        return 0.0f;
    }
    InitializeComponents();
    if (audioSource == nullptr) return 0.0f;
    // Silence leaves the volume at 0, so it has to be set again for each message; otherwise speech
    // would stay mute after a scene change.
    audioSource->volume = volume;
    audioSource->clip = clip;
    audioSource->Play();
    audioSource->SetTime(0.0f);
    return clip->Length();
}

void TextToSpeech::Silence() {
    if (audioSource != nullptr) audioSource->volume = 0.0f;
}

// "Si\r\nNo" and "Si\nNo" both become "Si: No", so the style of line ending does not change the
// hash and with it the clip's name.
std::string TextToSpeech::CleanString(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;   // "\r\n" is one break
        if (text[i] == '\n' || text[i] == '\r') out += ": ";
        else out += text[i];
    }
    return out;
}

std::string TextToSpeech::GetLanguageString(SystemLanguage language) {
    switch (language) {
    case SystemLanguage::Italian: return "itIT";
    case SystemLanguage::German: return "deDE";
    case SystemLanguage::English: return "enus";
    default: return "";
    }
}

// Falls back to enus for a language outside the three, where GetLanguageString gives "".
TextToSpeech::Languages TextToSpeech::GetLanguage(SystemLanguage language) {
    switch (language) {
    case SystemLanguage::Italian: return Languages::itIT;
    case SystemLanguage::German: return Languages::deDE;
    default: return Languages::enus;
    }
}

SystemLanguage TextToSpeech::GetSystemLanguage(Languages language) {
    switch (language) {
    case Languages::enus: return SystemLanguage::English;
    case Languages::itIT: return SystemLanguage::Italian;
    case Languages::deDE: return SystemLanguage::German;
    default: return SystemLanguage::Unknown;
    }
}

const char* TextToSpeech::LanguageName(Languages language) {
    switch (language) {
    case Languages::itIT: return "itIT";
    case Languages::deDE: return "deDE";
    default: return "enus";
    }
}

std::string TextToSpeech::LocalClipPath(const std::string& message, SystemLanguage language) {
    return "Speeches/" + GetLanguageString(language) + "/" + Encrypter::CalculateMD5(CleanString(message));
}

// A slash in the key would add a folder level, so "menu/start" in Italian becomes
// "Speeches/itIT/menu_start".
std::string TextToSpeech::LocalClipPathByKey(const std::string& key, SystemLanguage language) {
    std::string name = key;
    for (char& c : name)
        if (c == '/') c = '_';
    return "Speeches/" + GetLanguageString(language) + "/" + name;
}

std::shared_ptr<engine::AudioClip> TextToSpeech::GetLocalClip(const std::string& message, SystemLanguage language) {
    const std::string path = LocalClipPath(message, language);
    if (!engine::Resources::Find(path, {".wav"})) return nullptr;
    return engine::AudioClip::Load(path);
}

std::shared_ptr<engine::AudioClip> TextToSpeech::GetLocalClipByKey(const std::string& key, SystemLanguage language) {
    const std::string path = LocalClipPathByKey(key, language);
    if (!engine::Resources::Find(path, {".wav"})) return nullptr;
    return engine::AudioClip::Load(path);
}

} // namespace ostrane::toolbox
