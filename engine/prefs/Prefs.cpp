/*
 * Keeps typed key-value preferences in memory and writes them to a SQLite table in transactions.
 * Open loads the rows into a view that the getters read; setters and deletes change the view at
 * once and queue the same change as pending. Save writes the queue in one transaction, while
 * Commit writes its own list immediately and then brings view and queue into line. A store that
 * cannot be opened still works from memory, with no database handle. The public methods take the
 * one lock, and the helpers rely on their caller holding it.
 */
#include "engine/prefs/Prefs.h"

#include <sqlite3.h>

#include <charconv>
#include <cmath>
#include <ctime>
#include <limits>
#include <map>
#include <mutex>
#include <system_error>

#include "engine/core/DecimalText.h"
#include "engine/core/Log.h"
#include "engine/prefs/StoreSync.h"

namespace engine {

namespace {

// Stored in the type column; part of the file format.
enum class StoredType : int { String = 0, Int = 1, Float = 2 };

using Change = std::optional<Prefs::Value>;   // nullopt: delete the key

// Damaged makes Open move the file aside and try once more; Failed leaves the file where it is and
// falls back to memory.
enum class OpenResult : int { Ok = 0, Damaged = 1, Failed = 2 };

struct Store {
    // Recursive because public methods nest: Open calls Close, which calls Save, and all three
    // lock it on the same thread.
    std::recursive_mutex mutex;
    std::filesystem::path file;
    // Null means memory only: values can be set and read, but WriteTransaction refuses. TryOpen
    // sets it last, once the statements below are ready.
    sqlite3* db = nullptr;
    sqlite3_stmt* begin = nullptr;
    sqlite3_stmt* commit = nullptr;
    sqlite3_stmt* rollback = nullptr;
    sqlite3_stmt* upsert = nullptr;
    sqlite3_stmt* erase = nullptr;
    sqlite3_stmt* eraseAll = nullptr;

    std::map<std::string, Prefs::Value, std::less<>> view;   // what Get* sees
    // Holds one entry per key, so a later change to a key replaces the earlier one and only the
    // last is written.
    std::map<std::string, Change, std::less<>> pending;      // not yet saved
    bool pendingDeleteAll = false;                           // DeleteAll not yet saved
};

Store store;

// The longest 64-bit value, -9223372036854775808, takes 20 characters, so the 24-byte buffer
// cannot run out and the to_chars error code needs no check.
std::string NumberText(long long n) {
    char buffer[24];
    return std::string(buffer, std::to_chars(buffer, buffer + sizeof buffer, n).ptr);
}

std::string FloatText(float f) {
    if (std::isnan(f)) return "nan";
    return DecimalText::Shortest(f);
}

// The low byte of an extended result code is its primary code: 267 (SQLITE_CORRUPT_VTAB) & 0xFF
// gives 11, SQLITE_CORRUPT. Without the mask such a code would count as a plain failure.
bool IsDamageCode(int code) {
    const int primary = code & 0xFF;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

// Statements go before the connection they belong to. Finalizing a null statement does nothing, so
// this also serves a half-prepared set or a store that was never opened, and the nulled pointers
// allow a second call.
void FinalizeAll() {
    for (sqlite3_stmt** s : {&store.begin, &store.commit, &store.rollback, &store.upsert, &store.erase, &store.eraseAll}) {
        sqlite3_finalize(*s);
        *s = nullptr;
    }
    if (store.db) sqlite3_close_v2(store.db);
    store.db = nullptr;
}

// --- Opening ------------------------------------------------------------------

struct Attempt {
    OpenResult result = OpenResult::Ok;
    std::string why;   // sqlite's message; never holds a stored value
};

// Copies the message out of the connection, so it has to run before the connection is closed.
Attempt Fail(sqlite3* db, int code, const char* fallbackWhy = nullptr) {
    Attempt a;
    a.result = IsDamageCode(code) ? OpenResult::Damaged : OpenResult::Failed;
    a.why = fallbackWhy ? fallbackWhy : (db ? sqlite3_errmsg(db) : sqlite3_errstr(code));
    return a;
}

int Execute(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }

// A sound database answers with the single row "ok"; otherwise the rows describe problems. No row
// at all is treated as damage too, and an error while stepping is sorted by Fail.
Attempt QuickCheck(sqlite3* db) {
    sqlite3_stmt* check = nullptr;
    int code = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &check, nullptr);
    if (code != SQLITE_OK) return Fail(db, code);
    bool healthy = true;
    int rows = 0;
    while ((code = sqlite3_step(check)) == SQLITE_ROW) {
        ++rows;
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(check, 0));
        if (!text || std::string_view(text) != "ok") healthy = false;
    }
    sqlite3_finalize(check);
    if (code != SQLITE_DONE) return Fail(db, code);
    if (!healthy || rows == 0) return {OpenResult::Damaged, "the integrity check failed"};
    return {};
}

// Reads every row into the view; rows this code cannot have written are
// counted and skipped (left in the file).
Attempt LoadRows(sqlite3* db, std::size_t& skipped) {
    sqlite3_stmt* select = nullptr;
    int code = sqlite3_prepare_v2(db, "SELECT key, type, value FROM kv", -1, &select, nullptr);
    if (code != SQLITE_OK) {
        // A kv table of another shape: this is some other program's database.
        Attempt a = Fail(db, code);
        // SQLITE_ERROR here comes from the statement not fitting the table, such as a missing
        // column. Calling it Damaged makes Open set the file aside instead of giving up on
        // storage.
        if ((code & 0xFF) == SQLITE_ERROR) a.result = OpenResult::Damaged;
        return a;
    }
    while ((code = sqlite3_step(select)) == SQLITE_ROW) {
        if (sqlite3_column_type(select, 0) != SQLITE_TEXT || sqlite3_column_type(select, 1) != SQLITE_INTEGER) {
            ++skipped;
            continue;
        }
        // The byte count is passed along so that a key holding a zero byte is not cut short at it.
        std::string key(reinterpret_cast<const char*>(sqlite3_column_text(select, 0)),
                        static_cast<std::size_t>(sqlite3_column_bytes(select, 0)));
        const auto type = sqlite3_column_int64(select, 1);
        const int valueType = sqlite3_column_type(select, 2);
        // The type column and SQLite's own type for the value must agree. A row marked Int whose
        // value is text matches no branch and is counted as skipped.
        if (type == static_cast<int>(StoredType::String) && valueType == SQLITE_TEXT) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(select, 2));
            store.view[std::move(key)] =
                std::string(text ? text : "", static_cast<std::size_t>(sqlite3_column_bytes(select, 2)));
        } else if (type == static_cast<int>(StoredType::Int) && valueType == SQLITE_INTEGER) {
            const auto n = sqlite3_column_int64(select, 2);
            // SQLite integers are 64-bit. A stored 2147483648 is one past the int32 maximum and is
            // skipped, where a bare cast would change its value.
            if (n < std::numeric_limits<std::int32_t>::min() || n > std::numeric_limits<std::int32_t>::max()) {
                ++skipped;
                continue;
            }
            store.view[std::move(key)] = static_cast<std::int32_t>(n);
        } else if (type == static_cast<int>(StoredType::Float) &&
                   (valueType == SQLITE_FLOAT || valueType == SQLITE_INTEGER || valueType == SQLITE_NULL)) {
            // SQLite stores a NaN as NULL.
            store.view[std::move(key)] = valueType == SQLITE_NULL ? std::numeric_limits<float>::quiet_NaN()
                                                                  : static_cast<float>(sqlite3_column_double(select, 2));
        } else {
            ++skipped;
        }
    }
    sqlite3_finalize(select);
    // Anything but SQLITE_DONE means the loop stopped early and the view is only partly filled;
    // TryOpen then clears it.
    if (code != SQLITE_DONE) return Fail(db, code);
    return {};
}

// Opens, checks and loads the file, then prepares the write statements. On failure the connection
// is closed and the view left empty, so Open can call it again for a fresh file.
Attempt TryOpen(const std::filesystem::path& file, std::size_t& skipped) {
    sqlite3* db = nullptr;
    int code = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (code != SQLITE_OK) {
        Attempt a = Fail(db, code);
        // sqlite3_open_v2 usually hands back a connection even when it fails, and that one must be
        // closed as well; closing null does nothing.
        sqlite3_close_v2(db);
        return a;
    }
    sqlite3_extended_result_codes(db, 1);
    // Only `altuvo prefs list` or a second copy of the game would hold the
    // lock, and never for long.
    sqlite3_busy_timeout(db, 2000);

    // The Attempt arrives with its message already copied, so closing the connection here does not
    // lose the reason.
    auto abandon = [&](Attempt a) {
        sqlite3_close_v2(db);
        store.view.clear();
        return a;
    };
    // Checked before the statements below, which may write to the file, so a damaged file is found
    // before they touch it.
    if (Attempt a = QuickCheck(db); a.result != OpenResult::Ok) return abandon(a);
    // WAL with synchronous=FULL: every commit is synced before it returns,
    // and a commit costs one sync of the log rather than several.
    if ((code = Execute(db, "PRAGMA journal_mode=WAL")) != SQLITE_OK) return abandon(Fail(db, code));
    if ((code = Execute(db, "PRAGMA synchronous=FULL")) != SQLITE_OK) return abandon(Fail(db, code));
    // The table must exist before LoadRows selects from it and before the writes are prepared,
    // since preparing against a missing table fails.
    if ((code = Execute(db, "CREATE TABLE IF NOT EXISTS kv(key TEXT PRIMARY KEY, type INTEGER, value)")) != SQLITE_OK)
        return abandon(Fail(db, code));
    if (Attempt a = LoadRows(db, skipped); a.result != OpenResult::Ok) return abandon(a);

    struct Prepared {
        sqlite3_stmt** target;
        const char* sql;
    };
    // BEGIN IMMEDIATE takes the write lock at the start, so a competing writer shows up as a
    // failed begin and not halfway through the changes.
    const Prepared statements[] = {
        {&store.begin, "BEGIN IMMEDIATE"},
        {&store.commit, "COMMIT"},
        {&store.rollback, "ROLLBACK"},
        {&store.upsert, "INSERT OR REPLACE INTO kv(key, type, value) VALUES(?1, ?2, ?3)"},
        {&store.erase, "DELETE FROM kv WHERE key = ?1"},
        {&store.eraseAll, "DELETE FROM kv"},
    };
    for (const auto& p : statements) {
        code = sqlite3_prepare_v3(db, p.sql, -1, SQLITE_PREPARE_PERSISTENT, p.target, nullptr);
        if (code != SQLITE_OK) {
            Attempt a = Fail(db, code);
            store.db = db;   // FinalizeAll closes it with the statements made so far
            FinalizeAll();
            store.view.clear();
            return a;
        }
    }
    store.db = db;
    return {};
}

// Renames the file (and its WAL companions, which belong to it) to
// "<file>.corrupt-<unix time>", never over an earlier one.
std::optional<std::filesystem::path> MoveAside(const std::filesystem::path& file) {
    const std::string base = file.string() + ".corrupt-" + NumberText(static_cast<long long>(std::time(nullptr)));
    std::filesystem::path aside = base;
    std::error_code error;
    // symlink_status does not follow links, so even a dangling link counts as a taken name. With
    // time 1000 the names tried are .corrupt-1000, then .corrupt-1000-2, then .corrupt-1000-3.
    for (int n = 2; std::filesystem::exists(std::filesystem::symlink_status(aside, error)); ++n)
        aside = base + "-" + NumberText(n);
    std::filesystem::rename(file, aside, error);
    if (error) return std::nullopt;
    // A log left under the old name could be taken for the fresh database's own, so the companions
    // follow the main file and keep matching names.
    for (const char* companion : {"-wal", "-shm", "-journal"}) {
        const std::filesystem::path from = file.string() + companion;
        if (std::filesystem::exists(std::filesystem::symlink_status(from, error)))
            std::filesystem::rename(from, aside.string() + companion, error);
    }
    return aside;
}

// --- Writing ------------------------------------------------------------------

bool Step(sqlite3_stmt* statement) {
    // The result is kept before the reset, which makes the statement ready for its next run.
    // Clearing the bindings drops the SQLITE_STATIC pointers, which refer to strings owned by the
    // caller.
    const int code = sqlite3_step(statement);
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    return code == SQLITE_DONE || code == SQLITE_ROW;
}

// SQLITE_STATIC makes SQLite use the caller's bytes without copying; key and change outlive the
// Step that reads them. Deleting a key that has no row still succeeds.
bool WriteOne(const std::string& key, const Change& change) {
    if (!change) {
        sqlite3_bind_text(store.erase, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        return Step(store.erase);
    }
    sqlite3_stmt* s = store.upsert;
    sqlite3_bind_text(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    if (const auto* text = std::get_if<std::string>(&*change)) {
        sqlite3_bind_int(s, 2, static_cast<int>(StoredType::String));
        sqlite3_bind_text(s, 3, text->data(), static_cast<int>(text->size()), SQLITE_STATIC);
    } else if (const auto* n = std::get_if<std::int32_t>(&*change)) {
        sqlite3_bind_int(s, 2, static_cast<int>(StoredType::Int));
        sqlite3_bind_int(s, 3, *n);
    } else {
        sqlite3_bind_int(s, 2, static_cast<int>(StoredType::Float));
        // Each float fits a double exactly, so casting back in LoadRows gives the same number.
        sqlite3_bind_double(s, 3, static_cast<double>(std::get<float>(*change)));
    }
    return Step(s);
}

// Bind lengths are int, so a longer text would turn into a wrong length in WriteOne's casts.
bool FitsSqlite(const std::string& text) { return text.size() <= static_cast<std::size_t>(std::numeric_limits<int>::max()); }

// Deletes and numbers carry no text and therefore fit.
bool FitsSqlite(const Change& change) {
    const auto* text = change ? std::get_if<std::string>(&*change) : nullptr;
    return !text || FitsSqlite(*text);
}

// One transaction: the pending DeleteAll and pending changes when asked,
// then the extra writes in order. Rolled back whole on any failure.
bool WriteTransaction(bool withPending, const std::vector<std::pair<std::string, Change>>* extra) {
    if (!store.db) return false;
    auto fail = [](const char* what) {
        // The message is copied first, because running the rollback replaces it. Autocommit reads
        // 0 only inside an open transaction; after a failed begin, or when SQLite has already
        // rolled back by itself, there is nothing to undo.
        const std::string why = sqlite3_errmsg(store.db);
        if (sqlite3_get_autocommit(store.db) == 0) Step(store.rollback);
        Log::Error("prefs: " + std::string(what) + " " + store.file.string() + " failed: " + why);
        return false;
    };
    if (!Step(store.begin)) return fail("writing to");
    if (withPending) {
        // The wipe goes before the pending changes, so values set after DeleteAll survive it.
        if (store.pendingDeleteAll && !Step(store.eraseAll)) return fail("writing to");
        for (const auto& [key, change] : store.pending)
            if (!FitsSqlite(key) || !FitsSqlite(change) || !WriteOne(key, change)) return fail("writing to");
    }
    if (extra) {
        for (const auto& [key, change] : *extra)
            if (!FitsSqlite(key) || !FitsSqlite(change) || !WriteOne(key, change)) return fail("writing to");
    }
    if (!Step(store.commit)) return fail("committing to");
    // Reached only once the commit has succeeded; the failure paths return earlier.
    StoreSync::Committed();
    return true;
}

template <typename T>
const T* Find(const std::string& key) {
    // A key held with another type gives null just like a missing one, so GetInt on a stored
    // string returns the fallback. The pointer leads into the view and holds only while the caller
    // keeps the lock.
    const auto it = store.view.find(key);
    return it == store.view.end() ? nullptr : std::get_if<T>(&it->second);
}

void SetValue(const std::string& key, Prefs::Value value) {
    // Copies into pending first, since the next line moves the value away.
    store.pending[key] = value;
    store.view[key] = std::move(value);
}

} // namespace

// --- Opening and closing -------------------------------------------------------------

bool Prefs::Open(const std::filesystem::path& file) {
    std::lock_guard lock(store.mutex);
    // Close saves to the old file when a database is open. Changes made with none open are dropped
    // here and do not carry over into the new file.
    if (store.db || !store.pending.empty() || store.pendingDeleteAll) Close();
    store.view.clear();
    store.pending.clear();
    store.pendingDeleteAll = false;
    store.file = file;

    std::error_code error;
    // The error is not examined: if the folder is missing afterwards, TryOpen fails and that
    // failure is logged.
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), error);

    std::size_t skipped = 0;
    Attempt attempt = TryOpen(file, skipped);
    if (attempt.result == OpenResult::Damaged) {
        const auto aside = MoveAside(file);
        if (!aside) {
            Log::Error("prefs: " + file.string() + " is damaged (" + attempt.why +
                       ") and cannot be moved aside; preferences are kept in memory only");
            return false;
        }
        const std::string damage = attempt.why;
        // The first attempt may have counted rows of the old file, which say nothing about the new
        // one.
        skipped = 0;
        attempt = TryOpen(file, skipped);
        if (attempt.result != OpenResult::Ok) {
            Log::Error("prefs: " + file.string() + " was damaged and moved to " + aside->string() +
                       "; a fresh store cannot be made (" + attempt.why + "); preferences are kept in memory only");
            return false;
        }
        Log::Error("prefs: " + file.string() + " was damaged or not a preferences store (" + damage +
                   "); moved to " + aside->string() + " and started a fresh store");
        return true;
    }
    // The file stays in place. With no database handle, setters and getters go on in memory, and
    // Save returns false once something is pending.
    if (attempt.result == OpenResult::Failed) {
        Log::Error("prefs: cannot open " + file.string() + " (" + attempt.why + "); preferences are kept in memory only");
        return false;
    }
    if (skipped > 0)
        Log::Warning("prefs: " + NumberText(static_cast<long long>(skipped)) + " unreadable entries in " +
                     file.string() + " were ignored");
    return true;
}

void Prefs::Close() {
    std::lock_guard lock(store.mutex);
    // Save needs the prepared statements, so it has to come before FinalizeAll.
    if (store.db) Save();
    FinalizeAll();
    store.view.clear();
    store.pending.clear();
    store.pendingDeleteAll = false;
}

bool Prefs::IsOpen() {
    std::lock_guard lock(store.mutex);
    return store.db != nullptr;
}

const std::filesystem::path& Prefs::File() {
    std::lock_guard lock(store.mutex);
    // Close does not clear the path, so this still names the last file given to Open.
    return store.file;
}

// --- Values ----------------------------------------------------------------------------

void Prefs::SetString(const std::string& key, const std::string& value) {
    std::lock_guard lock(store.mutex);
    SetValue(key, value);
}

void Prefs::SetInt(const std::string& key, std::int32_t value) {
    std::lock_guard lock(store.mutex);
    SetValue(key, value);
}

void Prefs::SetFloat(const std::string& key, float value) {
    std::lock_guard lock(store.mutex);
    SetValue(key, value);
}

std::string Prefs::GetString(const std::string& key, const std::string& fallback) {
    std::lock_guard lock(store.mutex);
    const auto* value = Find<std::string>(key);
    return value ? *value : fallback;
}

std::int32_t Prefs::GetInt(const std::string& key, std::int32_t fallback) {
    std::lock_guard lock(store.mutex);
    const auto* value = Find<std::int32_t>(key);
    return value ? *value : fallback;
}

float Prefs::GetFloat(const std::string& key, float fallback) {
    std::lock_guard lock(store.mutex);
    const auto* value = Find<float>(key);
    return value ? *value : fallback;
}

bool Prefs::HasKey(const std::string& key) {
    std::lock_guard lock(store.mutex);
    // Looks at the key alone, whatever its type, so it can be true where a getter of another type
    // returns its fallback.
    return store.view.find(key) != store.view.end();
}

void Prefs::DeleteKey(const std::string& key) {
    std::lock_guard lock(store.mutex);
    store.view.erase(key);
    // Queued even when the view lacks the key: a row that LoadRows skipped is still in the file,
    // and this removes it.
    store.pending[key] = std::nullopt;
}

void Prefs::DeleteAll() {
    std::lock_guard lock(store.mutex);
    store.view.clear();
    // Earlier pending changes would be wiped anyway. After SetInt a, DeleteAll, SetInt b, the
    // queue holds the flag and b alone, and Save empties the table and then writes b.
    store.pending.clear();
    store.pendingDeleteAll = true;
}

// --- Writing -------------------------------------------------------------------------------

bool Prefs::Save() {
    std::lock_guard lock(store.mutex);
    // With nothing to write this succeeds even when no database is open.
    if (store.pending.empty() && !store.pendingDeleteAll) return true;
    // On failure the queue and the flag stay as they were, so the next Save tries the same work
    // again.
    if (!WriteTransaction(true, nullptr)) return false;
    store.pending.clear();
    store.pendingDeleteAll = false;
    return true;
}

bool Prefs::Commit(const std::vector<std::pair<std::string, std::optional<Value>>>& writes) {
    std::lock_guard lock(store.mutex);
    // Unlike the setters, Commit does not fall back to memory: on false, view and queue are
    // unchanged.
    if (!store.db) return false;
    // After an unsaved DeleteAll the pending work must go first and in the
    // same transaction, or the next Save would delete what this commits.
    const bool withPending = store.pendingDeleteAll;
    if (!WriteTransaction(withPending, &writes)) return false;
    if (withPending) {
        store.pending.clear();
        store.pendingDeleteAll = false;
    }
    // Memory follows only after the transaction is on disk. If a key occurs twice in writes, the
    // last entry wins here as it did in the table.
    for (const auto& [key, change] : writes) {
        if (change) store.view[key] = *change;
        else store.view.erase(key);
        // An older queued change would otherwise overwrite the committed one: after SetInt a=1 and
        // a Commit of a=2, the next Save would put 1 back. Queued changes to other keys stay for
        // Save.
        store.pending.erase(key);
    }
    return true;
}

std::vector<std::pair<std::string, std::string>> Prefs::List() {
    std::lock_guard lock(store.mutex);
    std::vector<std::pair<std::string, std::string>> out;
    out.reserve(store.view.size());
    // The map is sorted, so the list comes out in key order. Numbers become text, so their type
    // can no longer be told from the result.
    for (const auto& [key, value] : store.view) {
        if (const auto* text = std::get_if<std::string>(&value)) out.emplace_back(key, *text);
        else if (const auto* n = std::get_if<std::int32_t>(&value)) out.emplace_back(key, NumberText(*n));
        else out.emplace_back(key, FloatText(std::get<float>(value)));
    }
    return out;
}

} // namespace engine
