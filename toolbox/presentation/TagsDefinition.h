#pragma once
// TagsDefinition: the tag names of the toolkit's tag system; a tag's id is its index.
#include <string>
#include <vector>

namespace ostrane::toolbox {

class TagsDefinition {
public:
    std::vector<std::string> tags;
    int GetIdByTag(const std::string& name) const {
        for (std::size_t i = 0; i < tags.size(); ++i)
            if (tags[i] == name) return static_cast<int>(i);
        return -1;
    }
    std::string GetTagById(int index) const {
        return index >= 0 && index < count() ? tags[static_cast<std::size_t>(index)] : std::string();
    }
    int count() const { return static_cast<int>(tags.size()); }
};

} // namespace ostrane::toolbox
