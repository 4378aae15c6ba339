#pragma once
// PreloadLocalizationData: loads the localisation table when its object is
// created, so the first lookup of a scene does not read the files.
#include "engine/core/Component.h"

namespace ostrane::toolbox {

class PreloadLocalizationData : public engine::Component {
public:
    void Awake() override;
};

} // namespace ostrane::toolbox
