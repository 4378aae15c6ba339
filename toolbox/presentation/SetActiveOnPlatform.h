#pragma once
// SetActiveOnPlatform: on the named platform, activates and deactivates
// lists of nodes when created; DisableActivation stops later ones from
// activating for the rest of the run.
#include <vector>

#include "engine/core/Component.h"
#include "toolbox/presentation/ExperienceSwitcher.h"

namespace ostrane::toolbox {

class SetActiveOnPlatform : public engine::Component {
public:
    static inline bool activated = false;
    PlatformType platform = PlatformType::Desktop;
    std::vector<engine::Node*> activate, deactivate;

    void DisableActivation() { activated = true; }
    void Awake() override;
};

} // namespace ostrane::toolbox
