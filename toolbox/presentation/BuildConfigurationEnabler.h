#pragma once
// ---------------------------------------------------------------------------
// BuildConfigurationEnabler: when created, compares the configuration chosen
// by name with the one set in the build configurations asset and fires
// onSameConfiguration or onDifferentConfiguration. Without an asset (none
// given, or its file missing or malformed) neither fires.
// ---------------------------------------------------------------------------
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/EventList.h"
#include "toolbox/presentation/BuildConfigurations.h"

namespace ostrane::toolbox {

class BuildConfigurationEnabler : public engine::Component {
public:
    std::string buildConfigurationsPath;                   // scene: the asset's content path
    std::optional<BuildConfigurations> buildConfigurations;   // loaded from the path when not given
    std::string selectedConfigurationName;
    engine::EventList<> onSameConfiguration;
    engine::EventList<> onDifferentConfiguration;

    // Index of the first configuration named selectedConfigurationName, 0
    // when none. Writing an index within the list stores that name.
    int selectedConfigurationIndex() const;
    void SetSelectedConfigurationIndex(int index);
    std::vector<std::string> configurationNameList() const;

    void Awake() override;
};

} // namespace ostrane::toolbox
