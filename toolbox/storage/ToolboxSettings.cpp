/*
 * Reads the three protection values and refuses unusable ones. Each value has one checking
 * function that returns a message or nothing, and both routes share it: the accessors throw the
 * message, while Problems collects it for Check to log. A value that passes Check is therefore
 * judged by the same rules when it is fetched later.
 */
#include "toolbox/storage/ToolboxSettings.h"

#include <bitset>

#include "engine/core/Log.h"
#include "engine/core/Settings.h"

namespace ostrane::toolbox {

namespace {

// Space counts as printable. Bytes outside ASCII fail whether char is signed or unsigned.
bool Printable(char c) { return c >= 0x20 && c <= 0x7E; }

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The prefix is written out here, so a change to ToolboxSettings::section must be repeated in it.
std::string Name(const char* key) { return std::string("[toolbox] ") + key; }

// Has is asked first so that an absent setting is reported as not set, not as having the wrong
// length. The lengths in these messages are literal text and must follow the constants in the
// header.
std::optional<std::string> PasswordProblem(const std::string& value) {
    if (!engine::Settings::Has(ToolboxSettings::section, "password")) return Name("password") + ": not set";
    if (value.size() != ToolboxSettings::passwordLength)
        return Name("password") + ": must be exactly 44 printable ASCII characters";
    for (char c : value)
        if (!Printable(c)) return Name("password") + ": must be exactly 44 printable ASCII characters";
    return std::nullopt;
}

// The length is counted in digits, two for each salt byte.
std::optional<std::string> SaltProblem(const std::string& value) {
    if (!engine::Settings::Has(ToolboxSettings::section, "salt")) return Name("salt") + ": not set";
    if (value.size() != ToolboxSettings::saltLength * 2) return Name("salt") + ": must be 32 hexadecimal digits";
    for (char c : value)
        if (HexValue(c) < 0) return Name("salt") + ": must be 32 hexadecimal digits";
    return std::nullopt;
}

std::optional<std::string> AlphabetProblem(const std::string& value) {
    if (!engine::Settings::Has(ToolboxSettings::section, "mask_alphabet")) return Name("mask_alphabet") + ": not set";
    if (value.size() != ToolboxSettings::alphabetLength)
        return Name("mask_alphabet") + ": must be 84 distinct printable ASCII characters";
    // Indexed by character code. Printable runs before each lookup and limits the index to 0x20 to
    // 0x7E, within the 128 bits.
    std::bitset<128> seen;
    for (char c : value) {
        if (!Printable(c)) return Name("mask_alphabet") + ": must be 84 distinct printable ASCII characters";
        if (seen.test(static_cast<std::size_t>(c)))
            return Name("mask_alphabet") + ": a character occurs more than once";
        seen.set(static_cast<std::size_t>(c));
    }
    return std::nullopt;
}

std::string Read(const char* key) { return engine::Settings::Get(ToolboxSettings::section, key); }

} // namespace

std::string ToolboxSettings::Password() {
    std::string value = Read("password");
    if (auto problem = PasswordProblem(value)) throw ToolboxSettingsError(*problem);
    return value;
}

std::array<std::uint8_t, ToolboxSettings::saltLength> ToolboxSettings::Salt() {
    const std::string value = Read("salt");
    if (auto problem = SaltProblem(value)) throw ToolboxSettingsError(*problem);
    std::array<std::uint8_t, saltLength> salt{};
    // SaltProblem has already ensured 32 hex digits, so HexValue cannot return -1 here and the
    // last index read is 31. The first digit of a pair is the high half: "3f" gives 3 * 16 + 15 =
    // 63.
    for (std::size_t i = 0; i < saltLength; ++i)
        salt[i] = static_cast<std::uint8_t>(HexValue(value[2 * i]) * 16 + HexValue(value[2 * i + 1]));
    return salt;
}

std::string ToolboxSettings::MaskAlphabet() {
    std::string value = Read("mask_alphabet");
    if (auto problem = AlphabetProblem(value)) throw ToolboxSettingsError(*problem);
    return value;
}

// Each check stops at its first fault, so one value adds at most one message, but a bad value does
// not keep the others from being checked.
std::vector<std::string> ToolboxSettings::Problems() {
    std::vector<std::string> problems;
    if (auto p = PasswordProblem(Read("password"))) problems.push_back(*p);
    if (auto p = SaltProblem(Read("salt"))) problems.push_back(*p);
    if (auto p = AlphabetProblem(Read("mask_alphabet"))) problems.push_back(*p);
    return problems;
}

bool ToolboxSettings::Check() {
    const auto problems = Problems();
    for (const auto& p : problems) engine::Log::Error("settings: " + p);
    return problems.empty();
}

} // namespace ostrane::toolbox
