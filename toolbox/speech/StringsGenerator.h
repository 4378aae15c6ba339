#pragma once
// StringsGenerator: texts for the clip generator made by code rather than
// read from the localisation table (GenerateStrings prepares them).
#include <string>
#include <vector>

#include "engine/core/Component.h"

namespace ostrane::toolbox::tts {

class StringsGenerator : public engine::Component {
public:
    virtual std::vector<std::string> GetStrings() = 0;
    virtual void GenerateStrings() {}
};

} // namespace ostrane::toolbox::tts
