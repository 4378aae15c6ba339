/*
 * Keeps players, events and crash reports in one SQLite connection. Open must succeed before any
 * other call: it checks that the file is fresh or already has this schema, and only then writes to
 * it. Every public method takes the mutex, prepares a Statement, binds its values and steps it;
 * database errors go through Fail or Exec, which log them and return false. The private helpers do
 * not lock, so they are called with the mutex already held.
 */
#include "app/server/AppServicesStore.h"

#include <sqlite3.h>

#include <ctime>

#include "engine/core/Log.h"

namespace {

// Must match the user_version that Open writes at the end of its schema script.
constexpr int kSchemaVersion = 1;

// Owns one prepared statement for a scope. A failed prepare leaves s null, which operator bool
// reports; sqlite3_finalize accepts null, so the destructor needs no check.
struct Statement {
    sqlite3_stmt* s = nullptr;
    Statement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &s, nullptr); }
    ~Statement() { sqlite3_finalize(s); }
    explicit operator bool() const { return s != nullptr; }
    // SQLITE_TRANSIENT makes SQLite take its own copy, so the viewed bytes need not live until the
    // step. Bound parameters count from 1, result columns from 0.
    void Text(int i, std::string_view t) { sqlite3_bind_text(s, i, t.data(), static_cast<int>(t.size()), SQLITE_TRANSIENT); }
    void Blob(int i, std::string_view t) { sqlite3_bind_blob(s, i, t.data(), static_cast<int>(t.size()), SQLITE_TRANSIENT); }
    void Int(int i, std::int64_t v) { sqlite3_bind_int64(s, i, v); }
    // Takes the length from SQLite, so zero bytes inside a value survive. NULL and an empty blob
    // both give a null pointer and become an empty string.
    std::string Column(int i) const {
        const auto* p = static_cast<const char*>(sqlite3_column_blob(s, i));
        return p ? std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(s, i))) : std::string();
    }
};

} // namespace

AppServicesStore::~AppServicesStore() {
    if (db) sqlite3_close(db);
}

// Returns false so that callers can write "ok || Fail(...)". sqlite3_errmsg describes the latest
// call on the connection, so this has to run before another one.
bool AppServicesStore::Fail(const char* what) {
    engine::Log::Error(std::string("app services store: ") + what + ": " + (db ? sqlite3_errmsg(db) : "not open"));
    return false;
}

bool AppServicesStore::Exec(const char* sql) {
    char* error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) == SQLITE_OK) return true;
    // SQLite allocates this message; sqlite3_free releases it and accepts null.
    engine::Log::Error(std::string("app services store: ") + (error ? error : "failed"));
    sqlite3_free(error);
    return false;
}

bool AppServicesStore::Open(const std::filesystem::path& file, bool readOnly) {
    std::lock_guard<std::mutex> guard(mutex);
    const int flags = readOnly ? SQLITE_OPEN_READONLY : (SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    if (sqlite3_open_v2(file.c_str(), &db, flags | SQLITE_OPEN_FULLMUTEX, nullptr) != SQLITE_OK) {
        // A failed open usually still yields a handle: it is needed for the message, then has to
        // be closed, and is set to null so that the destructor does not close it again.
        Fail(("cannot open " + file.string()).c_str());
        sqlite3_close(db);
        db = nullptr;
        return false;
    }
    // Waits up to 5000 ms for a lock held by another connection before a call fails as busy.
    sqlite3_busy_timeout(db, 5000);
    int version = -1;
    {
        // SQLite reads the file lazily, so a file that is no database is noticed here and not by
        // the open call.
        Statement st(db, "PRAGMA user_version");
        if (!st || sqlite3_step(st.s) != SQLITE_ROW) return Fail((file.string() + " is not a store of this server").c_str());
        version = sqlite3_column_int(st.s, 0);
    }
    // SQLite reports 0 when no version was ever set, so 0 may be a fresh file or a foreign one;
    // the table count below tells them apart.
    if (version != 0 && version != kSchemaVersion) {
        engine::Log::Error("app services store: " + file.string() + " has an unknown schema; it is left as it is");
        return false;
    }
    if (readOnly) return version == kSchemaVersion || Fail("the store holds nothing yet");
    if (version == 0) {
        // A fresh file only: a database of another program has tables of its own.
        Statement st(db, "SELECT count(*) FROM sqlite_master");
        if (!st || sqlite3_step(st.s) != SQLITE_ROW) return Fail("cannot read the file");
        if (sqlite3_column_int(st.s, 0) != 0) {
            engine::Log::Error("app services store: " + file.string() + " is another program's database; it is left as it is");
            return false;
        }
    }
    // Runs for an existing store too: WAL mode stays with the file, but synchronous belongs to the
    // connection and must be set each time. sqlite3_exec stops at the first error, so the version
    // is set only after the tables exist.
    return Exec("PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;"
                "CREATE TABLE IF NOT EXISTS players(id TEXT PRIMARY KEY, token_digest TEXT NOT NULL UNIQUE, created INTEGER NOT NULL);"
                "CREATE TABLE IF NOT EXISTS events(id INTEGER PRIMARY KEY, player TEXT NOT NULL, name TEXT NOT NULL,"
                " parameters TEXT NOT NULL, received INTEGER NOT NULL);"
                "CREATE TABLE IF NOT EXISTS crash_reports(id INTEGER PRIMARY KEY, player TEXT NOT NULL, report BLOB NOT NULL,"
                " received INTEGER NOT NULL);"
                "PRAGMA user_version=1;");
}

bool AppServicesStore::AddPlayer(std::string_view player, std::string_view tokenDigest) {
    std::lock_guard<std::mutex> guard(mutex);
    // Declared after the guard, so the statement is finalized while the lock is still held.
    Statement st(db, "INSERT INTO players(id, token_digest, created) VALUES(?, ?, ?)");
    if (!st) return Fail("add player");
    st.Text(1, player);
    st.Text(2, tokenDigest);
    st.Int(3, std::time(nullptr));
    // An INSERT yields no row, so success is SQLITE_DONE. A player id or digest that is already
    // stored breaks a constraint and ends in Fail.
    return sqlite3_step(st.s) == SQLITE_DONE || Fail("add player");
}

std::optional<std::string> AppServicesStore::PlayerOf(std::string_view tokenDigest) {
    std::lock_guard<std::mutex> guard(mutex);
    Statement st(db, "SELECT id FROM players WHERE token_digest = ?");
    if (!st) {
        Fail("find player");
        return std::nullopt;
    }
    st.Text(1, tokenDigest);
    if (sqlite3_step(st.s) != SQLITE_ROW) return std::nullopt;
    return st.Column(0);
}

bool AppServicesStore::StoreEvent(std::string_view player, std::string_view name, std::string_view parameters) {
    std::lock_guard<std::mutex> guard(mutex);
    Statement st(db, "INSERT INTO events(player, name, parameters, received) VALUES(?, ?, ?, ?)");
    if (!st) return Fail("store event");
    st.Text(1, player);
    st.Text(2, name);
    st.Text(3, parameters);
    st.Int(4, std::time(nullptr));
    return sqlite3_step(st.s) == SQLITE_DONE || Fail("store event");
}

bool AppServicesStore::StoreCrashReport(std::string_view player, std::string_view report) {
    std::lock_guard<std::mutex> guard(mutex);
    Statement st(db, "INSERT INTO crash_reports(player, report, received) VALUES(?, ?, ?)");
    if (!st) return Fail("store crash report");
    st.Text(1, player);
    // Bound as a blob, so the report's bytes are kept as they came.
    st.Blob(2, report);
    st.Int(3, std::time(nullptr));
    return sqlite3_step(st.s) == SQLITE_DONE || Fail("store crash report");
}

// The lock is held while visit runs, and the mutex is not recursive: visit must not call this
// store.
bool AppServicesStore::ForEachEvent(const std::function<void(const Event&)>& visit) {
    std::lock_guard<std::mutex> guard(mutex);
    Statement st(db, "SELECT id, player, name, parameters, received FROM events ORDER BY id");
    if (!st) return Fail("read events");
    int rc;
    while ((rc = sqlite3_step(st.s)) == SQLITE_ROW)
        visit({sqlite3_column_int64(st.s, 0), st.Column(1), st.Column(2), st.Column(3), sqlite3_column_int64(st.s, 4)});
    // The loop ends on anything but a row; only SQLITE_DONE means that the whole table was read.
    // After a failure visit has already seen the earlier rows.
    return rc == SQLITE_DONE || Fail("read events");
}

bool AppServicesStore::ForEachCrashReport(const std::function<void(const CrashReport&)>& visit) {
    std::lock_guard<std::mutex> guard(mutex);
    Statement st(db, "SELECT id, player, report, received FROM crash_reports ORDER BY id");
    if (!st) return Fail("read crash reports");
    int rc;
    while ((rc = sqlite3_step(st.s)) == SQLITE_ROW)
        visit({sqlite3_column_int64(st.s, 0), st.Column(1), st.Column(2), sqlite3_column_int64(st.s, 3)});
    return rc == SQLITE_DONE || Fail("read crash reports");
}
