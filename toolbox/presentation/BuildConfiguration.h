/*
 * A plain value type for one build variant, whose member defaults also fill in whatever a loaded
 * asset leaves out.
 */
#pragma once
// BuildConfiguration: one build variant (names, identifier, version, flags).
#include <string>

#include "toolbox/presentation/BuildVersion.h"

namespace ostrane::toolbox {

struct BuildConfiguration {
    std::string notes;
    std::string configurationName = "New Configuration";
    std::string productName = "Default Name";
    std::string bundleIdentifier = "com.ostrane.default";
    BuildVersion version;
    bool multiThreadedRendering = true;
    bool supportVr = false;
    std::string defaultIcon;   // resource path
    bool enableBuild = false;

    BuildConfiguration Clone() const { return *this; }
    // The flags and the icon take no part, so the searches in BuildConfigurations treat two
    // entries that differ only in supportVr as equal and take the first.
    bool operator==(const BuildConfiguration& o) const {
        return configurationName == o.configurationName && productName == o.productName &&
               bundleIdentifier == o.bundleIdentifier && version.ToString() == o.version.ToString() && notes == o.notes;
    }
};

} // namespace ostrane::toolbox
