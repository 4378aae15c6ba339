#pragma once
// ---------------------------------------------------------------------------
// Prefs: the persistent key-value preferences store (strings, integers,
// floats), one SQLite file per installation.
//
// Set* changes the in-memory view at once; Save() writes every change since
// the last save in one transaction. Commit() writes a group of values in
// one durable transaction right away (all or nothing) and reports whether
// it reached the disk. A value written and saved survives the process
// being killed. A store file that is corrupt or not a database is moved
// aside ("prefs.sqlite.corrupt-<time>") with one log line, and a fresh store
// starts; the file moved aside is never deleted.
//
// A Get of the wrong type (GetInt of a string key) returns the fallback. A
// NaN float is kept as NaN. Calls may come from any thread; the game makes
// them from the main thread.
// ---------------------------------------------------------------------------
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace engine {

class Prefs {
public:
    using Value = std::variant<std::string, std::int32_t, float>;

    // Opens (or creates) the store file; false when even a fresh store
    // cannot be made, in which case the store works in memory only (Save and
    // Commit then return false). A file that is merely busy or unreadable
    // for want of permission is left where it is.
    static bool Open(const std::filesystem::path& file);
    static void Close();   // saves first
    static bool IsOpen();
    static const std::filesystem::path& File();

    static void SetString(const std::string& key, const std::string& value);
    static void SetInt(const std::string& key, std::int32_t value);
    static void SetFloat(const std::string& key, float value);
    static std::string GetString(const std::string& key, const std::string& fallback = "");
    static std::int32_t GetInt(const std::string& key, std::int32_t fallback = 0);
    static float GetFloat(const std::string& key, float fallback = 0.0f);
    static bool HasKey(const std::string& key);
    static void DeleteKey(const std::string& key);
    static void DeleteAll();

    // Writes pending changes; false (changes kept pending) on failure.
    // True when there was nothing to write.
    static bool Save();
    // One atomic, durable write of several keys, applied in order (a later
    // write of the same key wins); a nullopt value deletes the key. On
    // failure nothing changes, in memory or on disk. Other pending changes
    // stay pending, except after DeleteAll: the pending deletion and the
    // changes made since then are written in the same transaction, so the
    // deletion cannot later remove what was committed.
    static bool Commit(const std::vector<std::pair<std::string, std::optional<Value>>>& writes);

    // Every stored key and value as text, sorted by key.
    static std::vector<std::pair<std::string, std::string>> List();
};

} // namespace engine
