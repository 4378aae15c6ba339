/*
 * Keeps the selection as a name and turns it into an index on each query, so reordering the list
 * does not change what is selected. Awake loads the asset if needed, then compares that index with
 * the asset's own.
 */
#include "toolbox/presentation/BuildConfigurationEnabler.h"

namespace ostrane::toolbox {

int BuildConfigurationEnabler::selectedConfigurationIndex() const {
    if (!buildConfigurations) return 0;
    const auto& list = buildConfigurations->m_buildSettingsList;
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].configurationName == selectedConfigurationName) return static_cast<int>(i);
    return 0;
}

void BuildConfigurationEnabler::SetSelectedConfigurationIndex(int index) {
    if (!buildConfigurations) return;
    const auto& list = buildConfigurations->m_buildSettingsList;
    if (index >= 0 && index < static_cast<int>(list.size()))
        selectedConfigurationName = list[static_cast<std::size_t>(index)].configurationName;
}

std::vector<std::string> BuildConfigurationEnabler::configurationNameList() const {
    return buildConfigurations ? buildConfigurations->configurationNameList() : std::vector<std::string>{};
}

void BuildConfigurationEnabler::Awake() {
    // A list supplied beforehand wins over the path. A failed load leaves the optional empty,
    // which the next check catches.
    if (!buildConfigurations && !buildConfigurationsPath.empty())
        buildConfigurations = BuildConfigurations::LoadBuildConfigurations(buildConfigurationsPath);
    if (!buildConfigurations) return;
    // An unknown name yields index 0, so it compares as the first entry.
    if (selectedConfigurationIndex() == buildConfigurations->m_setConfigurationIndex) onSameConfiguration.Invoke();
    else onDifferentConfiguration.Invoke();
}

} // namespace ostrane::toolbox
