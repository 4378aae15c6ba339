#pragma once
// QualityUtility: the graphics quality levels as (name, index) pairs for
// choosers.
#include <string>
#include <utility>
#include <vector>

#include "engine/platform/Screen.h"

namespace ostrane::toolbox {

class QualityUtility {
public:
    static std::vector<std::pair<std::string, int>> QualityList() {
        std::vector<std::pair<std::string, int>> list;
        const auto& names = engine::Screen::qualityLevels;
        for (std::size_t i = 0; i < names.size(); ++i) list.emplace_back(names[i], static_cast<int>(i));
        return list;
    }
};

} // namespace ostrane::toolbox
