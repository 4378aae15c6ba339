/*
 * Translates between numeric language codes, their names and two-letter codes with two constant
 * tables. The name table is indexed by the enum value, so a code finds its name directly, while
 * the way back is a search from the front. Device passes the platform's code through FromIsoCode
 * unless the override is set. Input that matches nothing ends as Unknown instead of an error.
 */
#include "toolbox/presentation/LocalizationLanguage.h"

#include <algorithm>
#include <charconv>
#include <iterator>

#include "engine/platform/Platform.h"

namespace ostrane::toolbox {

namespace {

// The position of a name is its SystemLanguage value, so the order must follow the enum: index 21
// is "Italian".
constexpr const char* kNames[] = {
    "Afrikaans", "Arabic", "Basque", "Belarusian", "Bulgarian", "Catalan", "Chinese", "Czech",
    "Danish", "Dutch", "English", "Estonian", "Faroese", "Finnish", "French", "German",
    "Greek", "Hebrew", "Hungarian", "Icelandic", "Indonesian", "Italian", "Japanese", "Korean",
    "Latvian", "Lithuanian", "Norwegian", "Polish", "Portuguese", "Romanian", "Russian",
    "SerboCroatian", "Slovak", "Slovenian", "Spanish", "Swedish", "Thai", "Turkish", "Ukrainian",
    "Vietnamese", "ChineseSimplified", "ChineseTraditional", "Hindi", "Unknown",
};
// Catches a name added or dropped without its partner, but not two names that changed places.
static_assert(std::size(kNames) == 44);

struct Code {
    const char* iso;
    SystemLanguage language;
};
// Codes must be lower case here, because FromIsoCode lowers only its input. Two codes may share a
// language, as "no" and "nb" do; the two Chinese variants have no code and are reached by name or
// number only.
constexpr Code kCodes[] = {
    {"af", SystemLanguage::Afrikaans}, {"ar", SystemLanguage::Arabic},     {"eu", SystemLanguage::Basque},
    {"be", SystemLanguage::Belarusian}, {"bg", SystemLanguage::Bulgarian}, {"ca", SystemLanguage::Catalan},
    {"zh", SystemLanguage::Chinese},   {"cs", SystemLanguage::Czech},      {"da", SystemLanguage::Danish},
    {"nl", SystemLanguage::Dutch},     {"en", SystemLanguage::English},    {"et", SystemLanguage::Estonian},
    {"fo", SystemLanguage::Faroese},   {"fi", SystemLanguage::Finnish},    {"fr", SystemLanguage::French},
    {"de", SystemLanguage::German},    {"el", SystemLanguage::Greek},      {"he", SystemLanguage::Hebrew},
    {"hu", SystemLanguage::Hungarian}, {"is", SystemLanguage::Icelandic},  {"id", SystemLanguage::Indonesian},
    {"it", SystemLanguage::Italian},   {"ja", SystemLanguage::Japanese},   {"ko", SystemLanguage::Korean},
    {"lv", SystemLanguage::Latvian},   {"lt", SystemLanguage::Lithuanian}, {"no", SystemLanguage::Norwegian},
    {"nb", SystemLanguage::Norwegian}, {"pl", SystemLanguage::Polish},     {"pt", SystemLanguage::Portuguese},
    {"ro", SystemLanguage::Romanian},  {"ru", SystemLanguage::Russian},    {"sh", SystemLanguage::SerboCroatian},
    {"sk", SystemLanguage::Slovak},    {"sl", SystemLanguage::Slovenian},  {"es", SystemLanguage::Spanish},
    {"sv", SystemLanguage::Swedish},   {"th", SystemLanguage::Thai},       {"tr", SystemLanguage::Turkish},
    {"uk", SystemLanguage::Ukrainian}, {"vi", SystemLanguage::Vietnamese}, {"hi", SystemLanguage::Hindi},
};

// The result is a view into the caller's characters, so it must not outlive them. Text made only
// of blanks becomes empty.
std::string_view Trim(std::string_view s) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return s;
}

} // namespace

const char* LocalizationLanguage::Name(SystemLanguage language) {
    const auto i = static_cast<std::int32_t>(language);
    return i >= 0 && i < static_cast<std::int32_t>(std::size(kNames)) ? kNames[i] : "Unknown";
}

// Names are compared with case, before numbers are tried: " Italian " and "21" both give Italian,
// "italian" gives Unknown.
SystemLanguage LocalizationLanguage::FromName(std::string_view name) {
    name = Trim(name);
    for (std::size_t i = 0; i < std::size(kNames); ++i)
        if (name == kNames[i]) return static_cast<SystemLanguage>(i);
    int n = 0;
    const auto [end, ec] = std::from_chars(name.data(), name.data() + name.size(), n);
    // The whole text has to be the number, so "21x" fails although 21 was parsed, and "-1" or "44"
    // fails the range test before the cast.
    if (ec == std::errc() && end == name.data() + name.size() && !name.empty() && n >= 0 && n <= 43)
        return static_cast<SystemLanguage>(n);
    return SystemLanguage::Unknown;
}

// The full code must match after trimming and lowering: "IT" gives Italian, but "en-US" gives
// Unknown.
SystemLanguage LocalizationLanguage::FromIsoCode(std::string_view code) {
    std::string lower(Trim(code));
    // The lambda takes unsigned char because std::tolower is undefined for negative values other
    // than EOF, which a plain char can hold.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const Code& c : kCodes)
        if (lower == c.iso) return c.language;
    return SystemLanguage::Unknown;
}

SystemLanguage LocalizationLanguage::Device() {
    if (deviceOverride) return *deviceOverride;
    return FromIsoCode(engine::Platform::LanguageCode());
}

} // namespace ostrane::toolbox
