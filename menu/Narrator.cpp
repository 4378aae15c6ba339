/*
 * Polls the menu each frame, works out which text key should be heard, and acts when that differs
 * from the key being spoken. Update compares WantedKey with speakingKey and calls Say or Quiet,
 * which keep voice, subtitles and speakingKey in step. The switch only writes the preference, so a
 * change made there takes effect at the next Update.
 */
#include "menu/Narrator.h"

#include <algorithm>

#include "engine/core/Node.h"
#include "engine/gui/GUI.h"
#include "engine/prefs/Prefs.h"
#include "game/GameManager.h"
#include "game/TextFit.h"
#include "menu/LanguageManager.h"
#include "menu/MainScreen.h"
#include "toolbox/presentation/LocalizationManager.h"
#include "toolbox/speech/MessageSequencer.h"
#include "toolbox/speech/SpeechSettings.h"
#include "toolbox/speech/SubtitleManager.h"

using ostrane::toolbox::LocalizationManager;
using ostrane::toolbox::SystemLanguage;

namespace {

SystemLanguage MenuLanguage() { return LanguageManager::IsIT() ? SystemLanguage::Italian : SystemLanguage::English; }

// Each line-break character becomes one space, so the length stays the same and "\r\n" leaves two
// spaces.
std::string OneLine(std::string text) {
    std::replace(text.begin(), text.end(), '\n', ' ');
    std::replace(text.begin(), text.end(), '\r', ' ');
    return text;
}

} // namespace

// A stored preference wins over the setting, and the setting also answers while the preferences
// are not open.
bool Narrator::Enabled() {
    if (engine::Prefs::IsOpen() && engine::Prefs::HasKey(preferenceKey)) return engine::Prefs::GetInt(preferenceKey) != 0;
    return ostrane::SpeechSettings::Narration();
}

void Narrator::SetEnabled(bool on) {
    // Only this key, durably: other pending changes keep their own timing.
    engine::Prefs::Commit({{preferenceKey, engine::Prefs::Value(std::int32_t{on ? 1 : 0})}});
}

void Narrator::Toggle() {
    const float w = engine::GUI::ScreenWidth(), h = engine::GUI::ScreenHeight();
    const bool on = Enabled();
    const std::string label =
        LocalizationManager::GetTranscription(on ? "Narration/On" : "Narration/Off", MenuLanguage());
    engine::GUIStyle style = engine::GUI::CurrentSkin().button;
    style.fontSize = std::max(8, static_cast<int>(0.04f * h));
    // Top right, clear of the logo (half its width is about 0.27 h) on every
    // landscape shape; a longer translation takes a smaller font.
    const float left = std::max(w - 0.5f * h, 0.5f * w + 0.28f * h);
    // At 1920x1080 left is max(1380, 1262.4) = 1380 and the button is 507.6 wide. At 1024x768 the
    // logo decides: max(640, 727.04) = 727.04, leaving 273.92.
    const engine::Rect rect{left, 0.03f * h, w - 0.03f * h - left, 0.08f * h};
    style.fontSize = TextFit::FontSize(label, style, rect, 8);
    engine::GUI::SetNextControlName("Narration");
    if (engine::GUI::Button(rect, label, style))
        SetEnabled(!on);
}

Narrator* Narrator::AttachTo(engine::Node& menuNode) {
    engine::Node* child = menuNode.CreateChild("Narration");
    return child->AddComponent<Narrator>();
}

void Narrator::Awake() {
    sequencer = node->AddComponent<ostrane::toolbox::MessageSequencer>();
    sequencer->SetPreferLocal(true);
    sequencer->useLocalizetionManagerLanguage = false;
    subtitles = node->AddComponent<ostrane::SubtitleManager>();
}

// The presentation takes precedence over a help message, but only once the cover is away. Until
// then a pending help message can still be chosen.
std::string Narrator::WantedKey(int helpMessages) {
    if (MainScreen::menuState != MainScreen::MenuState::Presentation) return "";
    const bool showing = GameManager::firstGameVersion ? !MainScreen::presScreenShowed : !MainScreen::presScreenSecondShowed;
    if (showing && MainScreen::CoverIsAway()) return GameManager::firstGameVersion ? "Presentation" : "Presentation2";
    if (helpMessages == 1) return "Help_MSG1";
    if (helpMessages == 2) return "Help_MSG2";
    return "";
}

void Narrator::Update() {
    const MainScreen* menu = MainScreen::instance;
    if (menu == nullptr || !menu->startedUp) return;
    const int help = menu->helpMessages;
    const std::string wanted = Enabled() ? WantedKey(help) : std::string();
    // An empty key covers both narration switched off and nothing to say, so switching off in
    // mid-sentence silences the voice here.
    if (wanted.empty()) {
        if (!speakingKey.empty()) Quiet();
    } else if (wanted != speakingKey || (wanted.rfind("Help_", 0) == 0 && help != lastHelp)) {
        Say(wanted);
    }
    lastHelp = help;
}

void Narrator::Say(const std::string& key) {
    // Recorded first, so that Update does not start the same message again on the next frame.
    speakingKey = key;
    const std::string text = LanguageManager::GetStringItem(key);
    const SystemLanguage language = MenuLanguage();
    sequencer->m_language = language;
    const float busy = sequencer->GiveMessage(text, false, true);
    float seconds = busy;
    // A recorded clip's own length replaces the sequencer's figure, so the subtitle stays up as
    // long as the voice.
    if (auto clip = ostrane::toolbox::TextToSpeech::GetLocalClip(text, language)) seconds = clip->Length();
    subtitles->ShowSubtitle(OneLine(text), "", seconds);
}

void Narrator::Quiet() {
    // Without this, the same key wanted again later would look as if it were still being spoken
    // and stay silent.
    speakingKey.clear();
    sequencer->Stop();
    subtitles->EraseSubtitle();
}
