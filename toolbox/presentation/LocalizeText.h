#pragma once
// ---------------------------------------------------------------------------
// LocalizeText: keeps a label's text equal to the localised text of
// localizationId (line breaks from "\n"), drawn in its rect on every GUI
// pass when drawn is set. In Chinese the label asks for the Chinese font
// (loaded once per run; a missing font is logged once and the default
// font stays).
// ---------------------------------------------------------------------------
#include <string>

#include "engine/core/Component.h"
#include "engine/gui/Rect.h"

namespace ostrane::toolbox {

class LocalizeText : public engine::Component {
public:
    bool setCustomString = true;
    bool useOverlay = false;
    std::string localizationId;
    std::string text;              // the label's text
    bool drawn = false;            // draw the label in rect on GUI passes
    engine::Rect rect{};
    bool chineseFont = false;      // the label uses the Chinese font

    static constexpr const char* chineseFontName = "NotoSansSC-Regular SDF";
    static constexpr const char* chineseOverlayMaterial = "NotoSansSC-Regular SDF Material Overlay";

    void Awake() override;
    void OnGUI() override;
    // Refreshes text from the table.
    void UpdateText();

private:
    static inline bool chineseFontLoaded = false;
};

} // namespace ostrane::toolbox
