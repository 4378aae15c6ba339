#pragma once
// LocalizationTextsGenarator: a StringsGenerator that hands out a fixed list.
#include <string>
#include <vector>

#include "toolbox/speech/StringsGenerator.h"

namespace ostrane::toolbox::tts {

class LocalizationTextsGenarator : public StringsGenerator {
public:
    std::vector<std::string> containing;
    std::vector<std::string> allStrings;
    std::vector<std::string> GetStrings() override { return allStrings; }
    void GenerateStrings() override {}
};

} // namespace ostrane::toolbox::tts
