#pragma once
// ---------------------------------------------------------------------------
// LocalizationLanguage: the language codes of the localisation files, 0 to
// 43 as the device reports them (Unknown 43), their names as the header
// line of a transcription file spells them, and the device's language.
// ---------------------------------------------------------------------------
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ostrane::toolbox {

enum class SystemLanguage : std::int32_t {
    Afrikaans = 0, Arabic = 1, Basque = 2, Belarusian = 3, Bulgarian = 4, Catalan = 5,
    Chinese = 6, Czech = 7, Danish = 8, Dutch = 9, English = 10, Estonian = 11,
    Faroese = 12, Finnish = 13, French = 14, German = 15, Greek = 16, Hebrew = 17,
    Hungarian = 18, Icelandic = 19, Indonesian = 20, Italian = 21, Japanese = 22,
    Korean = 23, Latvian = 24, Lithuanian = 25, Norwegian = 26, Polish = 27,
    Portuguese = 28, Romanian = 29, Russian = 30, SerboCroatian = 31, Slovak = 32,
    Slovenian = 33, Spanish = 34, Swedish = 35, Thai = 36, Turkish = 37,
    Ukrainian = 38, Vietnamese = 39, ChineseSimplified = 40, ChineseTraditional = 41,
    Hindi = 42, Unknown = 43,
};

class LocalizationLanguage {
public:
    // "Unknown" for a code outside 0..43.
    static const char* Name(SystemLanguage language);
    // A name of the list (white space around it ignored) or a decimal code;
    // Unknown otherwise.
    static SystemLanguage FromName(std::string_view name);
    // The device's language from its two-letter code ("it", "en"); Unknown
    // for others. deviceOverride, when set, answers instead (tests).
    static SystemLanguage Device();
    static SystemLanguage FromIsoCode(std::string_view code);
    static inline std::optional<SystemLanguage> deviceOverride;
};

} // namespace ostrane::toolbox
