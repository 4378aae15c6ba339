#pragma once
// ---------------------------------------------------------------------------
// BuildConfigurations: the list of build variants and the one that is set.
// Indices outside the list are ignored.
// ---------------------------------------------------------------------------
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "toolbox/presentation/BuildConfiguration.h"

namespace ostrane::toolbox {

class BuildConfigurations {
public:
    static constexpr const char* CONFIGURATION_PATH = "Assets/BuildConfigurations.asset";
    std::vector<BuildConfiguration> m_buildSettingsList;
    BuildConfiguration m_setConfiguration;
    int m_setConfigurationIndex = 0;
    bool m_syncronizeVersionNumbers = false;

    const std::vector<BuildConfiguration>& buildConfigurationList() const { return m_buildSettingsList; }
    std::vector<std::string> configurationNameList() const {
        std::vector<std::string> names;
        for (const auto& c : m_buildSettingsList) names.push_back(c.configurationName);
        return names;
    }
    const BuildConfiguration& setConfiguration() const { return m_setConfiguration; }
    int setConfigurationIndex() const { return m_setConfigurationIndex; }

    void SetConfiguration(int i) {
        m_setConfigurationIndex = i;
        if (i >= 0 && i < static_cast<int>(m_buildSettingsList.size())) m_setConfiguration = m_buildSettingsList[static_cast<std::size_t>(i)];
    }
    void SetConfiguration(const BuildConfiguration& c) {
        auto it = std::find(m_buildSettingsList.begin(), m_buildSettingsList.end(), c);
        if (it != m_buildSettingsList.end()) SetConfiguration(static_cast<int>(it - m_buildSettingsList.begin()));
    }
    void UpdateSettedConfiguration() { SetConfiguration(m_setConfigurationIndex); }
    void AddConfiguration() { m_buildSettingsList.emplace_back(); }
    void AddConfiguration(const BuildConfiguration& c) { m_buildSettingsList.push_back(c); }
    void RemoveConfiguration(const BuildConfiguration& c) {
        auto it = std::find(m_buildSettingsList.begin(), m_buildSettingsList.end(), c);
        if (it != m_buildSettingsList.end()) m_buildSettingsList.erase(it);
    }
    void CloneConfiguration(const BuildConfiguration& c) { m_buildSettingsList.push_back(c.Clone()); }

    // Reads the asset, a JSON file of the content folder:
    //   { "configurations": [ { "configurationName": "Demo", "productName": "...",
    //       "bundleIdentifier": "...", "version": [1, 2, 0], "notes": "...",
    //       "supportVr": false, "enableBuild": true } ],
    //     "setConfigurationIndex": 0, "syncronizeVersionNumbers": false }
    // A missing or malformed file gives nullopt and one error line.
    static std::optional<BuildConfigurations> LoadBuildConfigurations(const std::string& path = CONFIGURATION_PATH);
};

} // namespace ostrane::toolbox
