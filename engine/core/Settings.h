#pragma once
// ---------------------------------------------------------------------------
// Settings: deployment values from one INI-style file
//   [research]
//   url = http://127.0.0.1:8787
//   token = ...
// Every value can be overridden by the environment variable
// ALTUVO_<SECTION>_<KEY> (upper case). Values are never printed or logged:
// errors name the section and key only.
//
// Format: "[section]" starts a section; "key = value" sets a value of the
// current section (the first '=' splits; key and value are trimmed, a value
// wrapped in double quotes loses them so it can keep outer spaces); lines
// whose first non-blank character is '#' or ';' are comments. There are no
// inline comments, because tokens and passwords may contain '#' and ';'.
// Section and key names are case-insensitive. Loading adds to what is
// already there; a later value for the same key wins.
//
// Lookup order: the environment variable, then the loaded or Set value, then
// the caller's fallback. An environment variable that is set but empty
// counts (it sets the value to "").
// ---------------------------------------------------------------------------
#include <filesystem>
#include <map>
#include <string>

namespace engine {

class Settings {
public:
    // Loads a file; false (with one log line) when it cannot be read. Lines
    // that cannot be parsed are logged by number and skipped.
    static bool Load(const std::filesystem::path& file);
    static void LoadText(const std::string& text);
    static void Clear();

    static std::string Get(const std::string& section, const std::string& key, const std::string& fallback = "");
    // The value read as a number; the fallback (and one log line naming the
    // key) when it is not one.
    static double GetNumber(const std::string& section, const std::string& key, double fallback);
    static bool Has(const std::string& section, const std::string& key);
    static void Set(const std::string& section, const std::string& key, const std::string& value);

    // "ALTUVO_" + SECTION + "_" + KEY, upper case, every other character
    // than a letter or digit turned into '_'.
    static std::string EnvironmentName(const std::string& section, const std::string& key);

private:
    static void Parse(const std::string& text, const std::string& origin);
};

} // namespace engine
