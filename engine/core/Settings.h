#pragma once
// ---------------------------------------------------------------------------
// Settings: deployment values from one INI-style file
//   [research]
//   url = http://127.0.0.1:8787
//   token = ...
// Every value can be overridden by the environment variable
// ALTUVO_<SECTION>_<KEY> (upper case). Values are never printed or logged:
// errors name the section and key only.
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
    static double GetNumber(const std::string& section, const std::string& key, double fallback);
    static bool Has(const std::string& section, const std::string& key);
    static void Set(const std::string& section, const std::string& key, const std::string& value);
};

} // namespace engine
