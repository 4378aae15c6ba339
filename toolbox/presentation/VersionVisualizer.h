#pragma once
// VersionVisualizer: writes prefix + the application's version + suffix
// into the Text of its node.
#include <string>

#include "engine/core/Component.h"

namespace ostrane::toolbox {

class VersionVisualizer : public engine::Component {
public:
    std::string prefix = "v";
    std::string suffix;
    std::string GetVersionString() const;
    void SetText();
    void Awake() override { SetText(); }
};

} // namespace ostrane::toolbox
