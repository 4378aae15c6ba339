#pragma once
// ---------------------------------------------------------------------------
// Tags: the toolkit's tags on a node, beside the node's own single tag. A
// node carries a tag when its own tag is that name or its Tags component
// lists it. With a definition, only that definition's tags can be added.
// SwitchTags keeps the scene's nodes of one tag of a definition and
// destroys those that carry only other tags of it.
// ---------------------------------------------------------------------------
#include <string>
#include <vector>

#include "engine/core/Component.h"

namespace engine {
class Node;
}

namespace ostrane::toolbox {

class TagsDefinition;

class Tags : public engine::Component {
public:
    std::vector<std::string> tags;                  // in the order added
    const TagsDefinition* definition = nullptr;     // optional: the tags allowed

    // False when already carried, empty, or (with a definition) not one of
    // its tags; the last is logged.
    bool AddTag(const std::string& tag);
    bool RemoveTag(const std::string& tag);         // false when not carried
    bool HasTag(const std::string& tag) const;

    static bool Carries(const engine::Node* node, const std::string& tag);
    // Every node of the active scene carrying tag, parents before children.
    static std::vector<engine::Node*> FindNodesWithTag(const std::string& tag);

    // Destroys the nodes tagged with another tag of definition and not with
    // tag, then activates those tagged with tag. A missing definition is
    // logged.
    static void SwitchTags(const std::string& tag, const TagsDefinition* definition);
};

} // namespace ostrane::toolbox
