#include "toolbox/storage/Bond.h"

#include <array>

#include "toolbox/storage/Encrypter.h"
#include "toolbox/storage/ToolboxSettings.h"

namespace ostrane::toolbox::network {

std::string Bond::Switch(std::string_view input) {
    const std::string alphabet = ToolboxSettings::MaskAlphabet();
    // Byte table: UTF-8 bytes of characters outside ASCII are all >= 0x80
    // and never in the (ASCII) alphabet, so they pass through untouched.
    std::array<unsigned char, 256> table{};
    for (std::size_t i = 0; i < table.size(); ++i) table[i] = static_cast<unsigned char>(i);
    const std::size_t n = alphabet.size();
    for (std::size_t p = 0; p < n; ++p)
        table[static_cast<unsigned char>(alphabet[p])] = static_cast<unsigned char>(alphabet[(p + shift) % n]);
    std::string out(input);
    for (char& c : out) c = static_cast<char>(table[static_cast<unsigned char>(c)]);
    return out;
}

std::string Bond::Switch(const char* input) { return Switch(std::string_view(input ? input : "")); }

std::string Bond::Blend(std::string_view input) { return Encrypter::CalculateMD5(input); }

} // namespace ostrane::toolbox::network
