/*
 * Parses a JSON asset into a list of build variants and selects one of them. Failures from the
 * JSON library end in a single handler that logs and returns nullopt, so a caller never receives a
 * half-filled list.
 */
#include "toolbox/presentation/BuildConfigurations.h"

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/Resources.h"

namespace ostrane::toolbox {

std::optional<BuildConfigurations> BuildConfigurations::LoadBuildConfigurations(const std::string& path) {
    const auto text = engine::Resources::ReadText(path);
    if (!text) {
        engine::Log::Error("BuildConfigurations: " + path + " not found");
        return std::nullopt;
    }
    try {
        const auto doc = nlohmann::json::parse(*text);
        BuildConfigurations out;
        // The list is required: at throws when the key is absent, while an empty array is
        // accepted.
        for (const auto& c : doc.at("configurations")) {
            BuildConfiguration b;
            // A missing key keeps the default already in b, but a value of the wrong type throws
            // and rejects the whole file.
            b.configurationName = c.value("configurationName", b.configurationName);
            b.productName = c.value("productName", b.productName);
            b.bundleIdentifier = c.value("bundleIdentifier", b.bundleIdentifier);
            b.notes = c.value("notes", b.notes);
            b.multiThreadedRendering = c.value("multiThreadedRendering", b.multiThreadedRendering);
            b.supportVr = c.value("supportVr", b.supportVr);
            b.enableBuild = c.value("enableBuild", b.enableBuild);
            b.defaultIcon = c.value("defaultIcon", b.defaultIcon);
            if (c.contains("version")) {
                const auto& v = c.at("version");
                // Fewer than three entries make at throw; entries after the third are ignored.
                b.version.SetVersion(v.at(0).get<int>(), v.at(1).get<int>(), v.at(2).get<int>());
            }
            out.m_buildSettingsList.push_back(b);
        }
        out.m_syncronizeVersionNumbers = doc.value("syncronizeVersionNumbers", false);
        // Must come after the loop, because SetConfiguration copies the chosen entry out of the
        // filled list.
        out.SetConfiguration(doc.value("setConfigurationIndex", 0));
        return out;
    } catch (const nlohmann::json::exception& e) {
        engine::Log::Error("BuildConfigurations: " + path + " is not a configuration list: " + e.what());
        return std::nullopt;
    }
}

} // namespace ostrane::toolbox
