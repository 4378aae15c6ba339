#pragma once
// Tags: switching the loaded scene's nodes by the tags of a definition.
#include <string>

namespace ostrane::toolbox {

class TagsDefinition;

class Tags {
public:
    // Destroys the nodes tagged with another tag of definition, then
    // activates those tagged with tag. A missing definition is logged.
    static void SwitchTags(const std::string& tag, const TagsDefinition* definition);
};

} // namespace ostrane::toolbox
