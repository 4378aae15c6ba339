/*
 * Looks up the label's text on Awake and stores it, and each GUI pass draws that stored text. A
 * change of language or id therefore shows only after UpdateText runs again.
 */
#include "toolbox/presentation/LocalizeText.h"

#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/gui/GUI.h"
#include "toolbox/presentation/LocalizationManager.h"

namespace ostrane::toolbox {

void LocalizeText::Awake() {
    if (LocalizationManager::settedLanguage() == SystemLanguage::Chinese) {
        if (!chineseFontLoaded) {
            // Set before the search, so a missing font is also looked for only once across all
            // labels.
            chineseFontLoaded = true;
            if (!engine::Resources::Find(std::string("Fonts/") + chineseFontName, {".ttf", ".otf"}))
                engine::Log::Warning(std::string("LocalizeText: font \"") + chineseFontName +
                                     "\" not found; the default font stays");
        }
        chineseFont = true;
    }
    UpdateText();
}

void LocalizeText::UpdateText() {
    // Without an id, or with setCustomString off, the existing text stays.
    if (!setCustomString || localizationId.empty()) return;
    std::string s = LocalizationManager::GetTranscription(localizationId);
    if (text != s) text = std::move(s);
}

void LocalizeText::OnGUI() {
    if (drawn) engine::GUI::Label(rect, text);
}

} // namespace ostrane::toolbox
