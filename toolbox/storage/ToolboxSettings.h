#pragma once
// ---------------------------------------------------------------------------
// ToolboxSettings: the toolkit's protection values, read from the [toolbox]
// section of the settings (engine::Settings, so ALTUVO_TOOLBOX_<KEY>
// overrides apply):
//
//   password       the generic password: exactly 44 printable ASCII characters
//   salt           the key-derivation salt: 16 bytes written as 32 hex digits
//   mask_alphabet  the masking alphabet: 84 distinct printable ASCII characters
//
// There are no built-in values. Check() is the start-up test: it logs one
// error per missing or malformed value, naming the setting (never the value),
// and says whether all three are usable. The accessors throw
// ToolboxSettingsError (naming the setting) instead of handing out a value
// that is not usable. Values are read on every call, so a changed setting or
// environment variable counts at once.
// ---------------------------------------------------------------------------
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "toolbox/storage/ToolboxSettingsError.h"

namespace ostrane::toolbox {

class ToolboxSettings {
public:
    static constexpr const char* section = "toolbox";
    static constexpr std::size_t passwordLength = 44;
    static constexpr std::size_t saltLength = 16;       // bytes
    static constexpr std::size_t alphabetLength = 84;

    static std::string Password();
    static std::array<std::uint8_t, saltLength> Salt();
    static std::string MaskAlphabet();

    // One message per unusable value ("[toolbox] salt: ..."), empty when all are fine.
    static std::vector<std::string> Problems();
    // Logs every problem as an error; true when there is none.
    static bool Check();
};

} // namespace ostrane::toolbox
