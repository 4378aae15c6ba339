#pragma once
// ---------------------------------------------------------------------------
// Bond: reversible masking of stored text, and the toolkit's naming hash.
//
// Switch replaces every character found at position p of the masking
// alphabet (the [toolbox] mask_alphabet setting: 84 distinct printable ASCII
// characters) by the character at (p + 42) mod 84; every other character (a
// newline, a letter outside ASCII, anything not in the alphabet) stays as it
// is. Since 42 is half of 84 the same call masks and unmasks, and the length
// of the text never changes. A null pointer counts as "".
//
// Blend is Encrypter::CalculateMD5: 32 uppercase hex digits of the MD5 of
// the text's ASCII bytes.
//
// A missing or malformed alphabet throws ToolboxSettingsError naming the
// setting (there is no built-in alphabet). Free of shared state; any thread.
// ---------------------------------------------------------------------------
#include <string>
#include <string_view>

namespace ostrane::toolbox::network {

class Bond {
public:
    static constexpr std::size_t shift = 42;

    static std::string Switch(std::string_view input);
    static std::string Switch(const char* input);
    static std::string Blend(std::string_view input);
};

} // namespace ostrane::toolbox::network
