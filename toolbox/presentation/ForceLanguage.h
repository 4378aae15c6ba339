#pragma once
// ForceLanguage: forces the localisation language when its object is created,
// in development runs or, with enableOnBuild, always.
#include "engine/core/Component.h"
#include "toolbox/presentation/LocalizationLanguage.h"

namespace ostrane::toolbox {

class ForceLanguage : public engine::Component {
public:
    bool enableOnBuild = false;
    SystemLanguage systemLanguage = SystemLanguage::English;
    void Awake() override;
};

} // namespace ostrane::toolbox
