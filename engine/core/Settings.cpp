/*
 * Stores text settings by section and key and reads them back as text or numbers. Load and
 * LoadText both go through Parse, which merges into what is already stored; Clear empties the
 * store. Reads go through Lookup, where an environment variable wins over the stored value, even
 * one written later with Set.
 */
#include "engine/core/Settings.h"

#include <cctype>
#include <charconv>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <optional>
#include <sstream>
#include <utility>

#include "engine/core/DecimalText.h"
#include "engine/core/Log.h"

namespace engine {

namespace {

// The speech client reads settings from its own threads, hence the lock.
std::mutex mutex;
// Both parts of the key are in lower case, so every access must build it with Lower or Key.
std::map<std::pair<std::string, std::string>, std::string> values;

std::string Lower(std::string text) {
    // The cast matters: std::tolower is undefined for negative char values, which bytes above 127
    // can be.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string Trim(const std::string& text) {
    const char* blanks = " \t\r\n\f\v";
    const auto first = text.find_first_not_of(blanks);
    if (first == std::string::npos) return {};
    const auto last = text.find_last_not_of(blanks);
    return text.substr(first, last - first + 1);
}

std::string NumberText(std::size_t n) {
    // The largest 64-bit value has 20 digits, so 24 characters are enough. std::to_chars writes no
    // terminator; the end comes from result.ptr.
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, n);
    return std::string(buffer, result.ptr);
}

std::pair<std::string, std::string> Key(const std::string& section, const std::string& key) {
    return {Lower(section), Lower(key)};
}

// The environment first, then the stored value.
std::optional<std::string> Lookup(const std::string& section, const std::string& key) {
    // A variable that is set but empty still counts as found and hides the stored value. The lock
    // is taken only afterwards, since it guards just the map.
    if (const char* env = std::getenv(Settings::EnvironmentName(section, key).c_str())) return std::string(env);
    std::lock_guard lock(mutex);
    const auto it = values.find(Key(section, key));
    if (it == values.end()) return std::nullopt;
    return it->second;
}

} // namespace

std::string Settings::EnvironmentName(const std::string& section, const std::string& key) {
    std::string name = "ALTUVO_" + section + "_" + key;
    // Starts at 7 to pass over the prefix "ALTUVO_". Section "speech" with key "api-url" gives
    // ALTUVO_SPEECH_API_URL; every byte that is not an ASCII letter or digit becomes an
    // underscore.
    for (std::size_t i = 7; i < name.size(); ++i) {
        const auto c = static_cast<unsigned char>(name[i]);
        name[i] = std::isalnum(c) && c < 0x80 ? static_cast<char>(std::toupper(c)) : '_';
    }
    return name;
}

bool Settings::Load(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        Log::Error("settings: cannot read " + file.string());
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) {
        Log::Error("settings: cannot read " + file.string());
        return false;
    }
    Parse(text.str(), file.string());
    return true;
}

void Settings::LoadText(const std::string& text) { Parse(text, "text"); }

void Settings::Clear() {
    std::lock_guard lock(mutex);
    values.clear();
}

// Collects the whole text in a local map and takes the lock once at the end, so other threads
// never see half of a file and no logging happens under the lock. Within one text the last
// duplicate wins; stored keys that the text does not name are kept.
void Settings::Parse(const std::string& text, const std::string& origin) {
    std::map<std::pair<std::string, std::string>, std::string> parsed;
    std::string section;
    bool inSection = false;
    std::istringstream lines(text);
    std::string raw;
    std::size_t number = 0;
    // Only line numbers are logged: a malformed line may well hold a secret.
    auto skip = [&](const char* why) {
        Log::Warning("settings: " + origin + ": line " + NumberText(number) + " skipped (" + why + ")");
    };
    while (std::getline(lines, raw)) {
        ++number;
        // Removes a UTF-8 byte order mark, which would otherwise hide a section header on the
        // first line.
        if (number == 1 && raw.rfind("\xEF\xBB\xBF", 0) == 0) raw.erase(0, 3);
        const std::string line = Trim(raw);
        if (line.empty() || line[0] == '#' || line[0] == ';') continue;
        if (line[0] == '[') {
            if (line.back() != ']') {
                skip("unclosed section name");
                // Keys below a broken header are skipped too; otherwise they would land in the
                // section before it.
                inSection = false;
                continue;
            }
            const std::string name = Trim(line.substr(1, line.size() - 2));
            if (name.empty()) {
                skip("empty section name");
                inSection = false;
                continue;
            }
            section = Lower(name);
            inSection = true;
            continue;
        }
        // Only the first '=' splits the line, so "url = a=b" gives the value "a=b".
        const auto equals = line.find('=');
        if (equals == std::string::npos) {
            skip("no '='");
            continue;
        }
        const std::string key = Trim(line.substr(0, equals));
        if (key.empty()) {
            skip("empty key");
            continue;
        }
        if (!inSection) {
            skip("key outside a section");
            continue;
        }
        std::string value = Trim(line.substr(equals + 1));
        // One pair of quotes is taken off after trimming, which lets a value keep outer blanks.
        // The size check keeps a lone quote from counting as both ends.
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
        parsed[{section, Lower(key)}] = std::move(value);
    }
    std::lock_guard lock(mutex);
    for (auto& [k, v] : parsed) values[k] = std::move(v);
}

std::string Settings::Get(const std::string& section, const std::string& key, const std::string& fallback) {
    auto value = Lookup(section, key);
    return value ? std::move(*value) : fallback;
}

// The whole trimmed text must be a number; anything left over after it gives the fallback. The
// warning names the setting but not its value.
double Settings::GetNumber(const std::string& section, const std::string& key, double fallback) {
    const auto value = Lookup(section, key);
    if (!value) return fallback;
    const std::string text = Trim(*value);
    double number = 0.0;
    const char* begin = text.data();
    const char* end = text.data() + text.size();
    if (!text.empty() && *begin == '+') ++begin;   // from_chars takes no sign but '-'
    const auto result = DecimalText::Parse(begin, end, number);
    // Since a leading '+' was stepped over, "+-5" would otherwise be read as -5. For "-5" begin
    // has not moved, so it stays valid.
    const bool doubleSign = begin != text.data() && begin != end && *begin == '-';
    if (text.empty() || doubleSign || result.ec != std::errc() || result.ptr != end) {
        Log::Warning("settings: [" + Lower(section) + "] " + Lower(key) + " is not a number; using the default");
        return fallback;
    }
    return number;
}

bool Settings::Has(const std::string& section, const std::string& key) { return Lookup(section, key).has_value(); }

void Settings::Set(const std::string& section, const std::string& key, const std::string& value) {
    std::lock_guard lock(mutex);
    values[Key(section, key)] = value;
}

} // namespace engine
