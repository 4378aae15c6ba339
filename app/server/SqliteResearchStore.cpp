#include "app/server/SqliteResearchStore.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <chrono>
#include <cstring>
#include <thread>

#include "app/server/Digest.h"
#include "engine/core/Log.h"

namespace {

// Bumped when the tables change, so a later server can tell what it opens.
// 1: `digest` unique on its own and a second index on `verify_digest`.
// 2: one unique index on (verify_digest, digest).
// 3: one index on `verify_key`, the first eight bytes of `verify_digest` as
//    an integer: it finds the rows of a verify form (function 3) and the
//    rows a new line could repeat (their `digest` decides), in index entries
//    of about 15 bytes instead of 70. A stored line changes one index page
//    at a random place; the smaller entries leave a fifth of the pages, and
//    a commit writes every page it changed into the WAL.
constexpr int schemaVersion = 3;

const char* const linesTable =
    "  id INTEGER PRIMARY KEY,"
    "  digest BLOB NOT NULL,"             // SHA-256 of the line
    "  verify_digest BLOB NOT NULL,"      // SHA-256 of its verify form
    "  line TEXT NOT NULL,"
    "  received INTEGER NOT NULL,"        // Unix seconds
    "  verify_key INTEGER NOT NULL);";    // verify_digest's first 8 bytes, big-endian, signed

const std::string schema = std::string("CREATE TABLE IF NOT EXISTS research_lines(") + linesTable +
    "CREATE INDEX IF NOT EXISTS research_lines_verify_key ON research_lines(verify_key);"
    "CREATE TABLE IF NOT EXISTS research_profiles("
    "  user TEXT PRIMARY KEY,"
    "  record TEXT NOT NULL,"
    "  received INTEGER NOT NULL);";

// Versions 1 and 2 to 3 in place, inside the set-up transaction: every line
// is copied with its id (so the arrival order stays) and its key, the old
// table and its indexes go, the new index is built once over the copy. A
// failure anywhere rolls the whole step back and leaves the old file as it
// was. research_verify_key() is this connection's own function (VerifyKey).
const std::string upgradeToCurrent = std::string("CREATE TABLE research_lines_v3(") + linesTable +
    "INSERT INTO research_lines_v3(id, digest, verify_digest, line, received, verify_key)"
    "  SELECT id, digest, verify_digest, line, received, research_verify_key(verify_digest)"
    "  FROM research_lines ORDER BY id;"
    "DROP TABLE research_lines;"
    "ALTER TABLE research_lines_v3 RENAME TO research_lines;";

sqlite3_int64 VerifyKey(const unsigned char* digest, std::size_t size) {
    std::uint64_t key = 0;
    for (std::size_t i = 0; i < 8 && i < size; ++i) key = key << 8 | digest[i];
    return static_cast<sqlite3_int64>(key);
}

void VerifyKeyFunction(sqlite3_context* context, int, sqlite3_value** values) {
    const auto* digest = static_cast<const unsigned char*>(sqlite3_value_blob(values[0]));
    const int size = sqlite3_value_bytes(values[0]);
    sqlite3_result_int64(context, digest ? VerifyKey(digest, static_cast<std::size_t>(size)) : 0);
}

// Checkpoints: from checkpointPages of WAL on, the background connection
// writes the pages the WAL holds back into the file and syncs it, again each
// checkpointStep pages while the WAL grows (stored lines dirty pages at
// random places of the index, so a longer stretch writes many of them once
// for several commits). The WAL file starts over only once every page of it
// is in the file, which steady commits never leave the background one a
// moment to reach: at walBoundPages the committing connection finishes the
// copy itself. The file is cut back to journalSizeLimit when it starts over.
constexpr int checkpointPages = 4000;                       // 16 MB at 4 KB pages
constexpr int checkpointStep = 2000;
constexpr int walBoundPages = 16000;
constexpr long long journalSizeLimit = 64LL * 1024 * 1024;

sqlite3_int64 Now() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// Binds the bytes as they are: SQLite keeps them unchanged, whatever their encoding.
int BindText(sqlite3_stmt* s, int index, std::string_view text) {
    return sqlite3_bind_text64(s, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
}

int BindDigest(sqlite3_stmt* s, int index, const Digest::Bytes& digest) {
    return sqlite3_bind_blob(s, index, digest.data(), static_cast<int>(digest.size()), SQLITE_TRANSIENT);
}

std::string Column(sqlite3_stmt* s, int index) {
    const auto* text = static_cast<const char*>(sqlite3_column_blob(s, index));
    return text ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(s, index))) : std::string();
}

// Leaves a shared statement ready for the next request, whatever happened.
struct StatementReset {
    sqlite3_stmt* statement;
    ~StatementReset() {
        sqlite3_reset(statement);
        sqlite3_clear_bindings(statement);
    }
};

} // namespace

SqliteResearchStore::~SqliteResearchStore() { Close(); }

void SqliteResearchStore::Close() {
    StopCheckpoints();
    sqlite3_finalize(insertLine);
    sqlite3_finalize(findKey);
    sqlite3_finalize(upsertProfile);
    insertLine = findKey = upsertProfile = nullptr;
    if (db) sqlite3_close(db);
    db = nullptr;
    std::lock_guard guard(syncLock);
    if (walFd >= 0) ::close(walFd);
    walFd = -1;
    walPath.clear();
}

void SqliteResearchStore::Fail(const char* what) {
    engine::Log::Error(std::string("research store: ") + what + " failed: " + (db ? sqlite3_errmsg(db) : "no database"));
}

bool SqliteResearchStore::Exec(const char* sql) {
    char* message = nullptr;
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &message);
    if (rc != SQLITE_OK) {
        engine::Log::Error(std::string("research store: ") + (message ? message : sqlite3_errstr(rc)));
        sqlite3_free(message);
        return false;
    }
    return true;
}

bool SqliteResearchStore::Quiet(const char* sql) {
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

bool SqliteResearchStore::Prepare(const char* sql, sqlite3_stmt*& statement) {
    if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr) != SQLITE_OK) {
        Fail("preparing a statement");
        return false;
    }
    return true;
}

bool SqliteResearchStore::Open(const std::filesystem::path& file, bool readOnly) {
    std::lock_guard lock(mutex);
    Close();
    // A reader opens read-write all the same, without creating: a read-only
    // connection cannot recover a WAL file the server left behind. It never
    // writes a record.
    const int flags = readOnly ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    if (sqlite3_open_v2(file.c_str(), &db, flags, nullptr) != SQLITE_OK) {
        engine::Log::Error("research store: cannot open " + file.string() + ": " + (db ? sqlite3_errmsg(db) : "out of memory"));
        Close();
        return false;
    }
    sqlite3_extended_result_codes(db, 1);
    sqlite3_create_function_v2(db, "research_verify_key", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_DIRECTONLY,
                               nullptr, &VerifyKeyFunction, nullptr, nullptr, nullptr);
    sqlite3_busy_timeout(db, 5000);

    // Reading the version first makes a foreign file fail here, before
    // anything could be written into it.
    const int found = Version();
    if (found < 0) {
        engine::Log::Error("research store: " + file.string() + " is not a readable SQLite file (" + sqlite3_errmsg(db) + "); left untouched");
        Close();
        return false;
    }
    if (found > schemaVersion) {
        engine::Log::Error("research store: " + file.string() + " was written by a newer server; left untouched");
        Close();
        return false;
    }
    if (!readOnly) {
        if (found == 0) {
            // A version-0 file with tables of its own belongs to someone else.
            sqlite3_stmt* tables = nullptr;
            bool foreign = true;
            if (sqlite3_prepare_v2(db,
                    "SELECT count(*) FROM sqlite_schema WHERE name NOT LIKE 'research_%' AND name NOT LIKE 'sqlite_%'",
                    -1, &tables, nullptr) == SQLITE_OK && sqlite3_step(tables) == SQLITE_ROW)
                foreign = sqlite3_column_int(tables, 0) != 0;
            sqlite3_finalize(tables);
            if (foreign) {
                engine::Log::Error("research store: " + file.string() + " holds other tables; left untouched");
                Close();
                return false;
            }
        }
        // BEGIN IMMEDIATE takes the write lock before anything is read, and
        // the busy timeout waits for it: two servers started at the same
        // instant on one file both come up (the second finds the tables, or
        // the upgrade, done). The switch to WAL needs the lock too; it is
        // retried a few times.
        bool set = false;
        for (int attempt = 0; attempt < 20 && !set; ++attempt) {
            const bool last = attempt == 19;
            failedCode = SQLITE_OK;
            if (!(last ? Exec("PRAGMA journal_mode=WAL") : Quiet("PRAGMA journal_mode=WAL")) ||
                !Exec("PRAGMA synchronous=NORMAL"))
                failedCode = sqlite3_errcode(db);
            else
                set = SetUp(file, last);
            if (set) break;
            // Only a lock held by another connection is worth waiting for.
            const int code = failedCode & 0xff;
            if (code != SQLITE_BUSY && code != SQLITE_LOCKED && !last) {
                SetUp(file, true); // once more, to log why
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50 + 25 * attempt));
        }
        const std::string limit = "PRAGMA journal_size_limit=" + std::to_string(journalSizeLimit);
        if (!set) engine::Log::Error("research store: cannot set up " + file.string() + "; nothing in it was changed");
        if (!set || !Exec(limit.c_str())) {
            Close();
            return false;
        }
        if (!Prepare("INSERT INTO research_lines(digest, verify_digest, line, received, verify_key) "
                     "VALUES(?1, ?2, ?3, ?4, ?5)",
                     insertLine) ||
            !Prepare("INSERT INTO research_profiles(user, record, received) VALUES(?1, ?2, ?3) "
                     "ON CONFLICT(user) DO UPDATE SET record = excluded.record, received = excluded.received",
                     upsertProfile)) {
            Close();
            return false;
        }
        {
            std::lock_guard guard(syncLock);
            walPath = sqlite3_filename_wal(sqlite3_db_filename(db, "main"));
        }
        if (!SyncCommitted()) {
            Close();
            return false;
        }
        sqlite3_wal_hook(db, &SqliteResearchStore::Committed, this); // in place of SQLite's own checkpoints
        checkpointEnd = false;
        checkpointAsked = 0;
        checkpointer = std::thread([this, name = std::string(sqlite3_db_filename(db, "main"))] { RunCheckpoints(name); });
    } else if (found == 0) {
        engine::Log::Error("research store: " + file.string() + " holds no research data");
        Close();
        return false;
    }
    // A reader of an older file reads its lines as they are and answers no lookups.
    if ((!readOnly || found == schemaVersion) &&
        !Prepare("SELECT digest, line FROM research_lines WHERE verify_key = ?1", findKey)) {
        Close();
        return false;
    }
    return true;
}

int SqliteResearchStore::Committed(void* self, sqlite3* db, const char*, int pages) {
    auto& store = *static_cast<SqliteResearchStore*>(self);
    if (pages >= walBoundPages) {
        // Busy while the background one runs: the next commit tries again.
        sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
        return SQLITE_OK;
    }
    if (pages < checkpointPages) return SQLITE_OK;
    {
        std::lock_guard guard(store.checkpointLock);
        // Once per checkpointStep pages of growth (a WAL shorter than at the
        // last request has started over: a new stretch).
        if (pages >= store.checkpointAsked && pages < store.checkpointAsked + checkpointStep) return SQLITE_OK;
        store.checkpointAsked = pages;
        store.checkpointWanted = true;
    }
    store.checkpointWake.notify_one();
    return SQLITE_OK;
}

void SqliteResearchStore::RunCheckpoints(std::string file) {
    // Its own connection, so that copying pages back never holds up the
    // commits (a checkpoint takes no write lock). NORMAL syncs the WAL
    // before and the file after each copy.
    sqlite3* own = nullptr;
    if (sqlite3_open_v2(file.c_str(), &own, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK ||
        sqlite3_exec(own, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr) != SQLITE_OK) {
        engine::Log::Warning("research store: no background checkpoints (" + std::string(own ? sqlite3_errmsg(own) : "out of memory") +
                             "); the commits make them");
        sqlite3_close(own);
        return;
    }
    std::unique_lock guard(checkpointLock);
    for (;;) {
        checkpointWake.wait(guard, [this] { return checkpointWanted || checkpointEnd; });
        if (checkpointEnd) break;
        checkpointWanted = false;
        guard.unlock();
        const int rc = sqlite3_wal_checkpoint_v2(own, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
        if (rc != SQLITE_OK && rc != SQLITE_BUSY)
            engine::Log::Warning(std::string("research store: checkpoint failed: ") + sqlite3_errmsg(own));
        guard.lock();
    }
    guard.unlock();
    sqlite3_close(own);
}

void SqliteResearchStore::StopCheckpoints() {
    if (!checkpointer.joinable()) return;
    {
        std::lock_guard guard(checkpointLock);
        checkpointEnd = true;
    }
    checkpointWake.notify_all();
    checkpointer.join();
}

int SqliteResearchStore::Version() {
    sqlite3_stmt* version = nullptr;
    int found = -1;
    if (sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &version, nullptr) == SQLITE_OK &&
        sqlite3_step(version) == SQLITE_ROW)
        found = sqlite3_column_int(version, 0);
    sqlite3_finalize(version);
    return found;
}

bool SqliteResearchStore::SetUp(const std::filesystem::path& file, bool report) {
    auto run = [&](const std::string& sql) { return report ? Exec(sql.c_str()) : Quiet(sql.c_str()); };
    failedCode = SQLITE_OK;
    if (!run("BEGIN IMMEDIATE")) return false;
    // Read again under the lock: another server may have set the file up
    // (or upgraded it) since the first look.
    const int found = Version();
    bool ok = found >= 0 && found <= schemaVersion;
    if (ok && found >= 1 && found < schemaVersion) {
        engine::Log::Info("research store: upgrading " + file.string() + " from schema " + std::to_string(found) +
                          " to " + std::to_string(schemaVersion));
        ok = run(upgradeToCurrent);
    }
    ok = ok && run(schema) && run("PRAGMA user_version=" + std::to_string(schemaVersion)) && run("COMMIT");
    if (!ok) {
        const int code = sqlite3_errcode(db);
        if (report && found > schemaVersion)
            engine::Log::Error("research store: " + file.string() + " was written by a newer server; left untouched");
        Quiet("ROLLBACK");
        failedCode = code;
    }
    return ok;
}

ResearchStore::Result SqliteResearchStore::StepLine(std::string_view line) {
    if (!insertLine) return Result::Failed;
    const Digest::Bytes digest = Digest::Sha256(line);
    const Digest::Bytes verifyDigest = Digest::Sha256(Digest::VerifyForm(line));
    const sqlite3_int64 key = VerifyKey(verifyDigest.data(), verifyDigest.size());
    // The key only narrows the search; the line's digest decides.
    const auto repeated = AnyRowOfKey(key, [&] {
        return sqlite3_column_bytes(findKey, 0) == static_cast<int>(digest.size()) &&
               std::memcmp(sqlite3_column_blob(findKey, 0), digest.data(), digest.size()) == 0;
    });
    if (!repeated) return Result::Failed;
    if (*repeated) return Result::Duplicate;
    StatementReset reset{insertLine};
    if (BindDigest(insertLine, 1, digest) != SQLITE_OK || BindDigest(insertLine, 2, verifyDigest) != SQLITE_OK ||
        BindText(insertLine, 3, line) != SQLITE_OK || sqlite3_bind_int64(insertLine, 4, Now()) != SQLITE_OK ||
        sqlite3_bind_int64(insertLine, 5, key) != SQLITE_OK || sqlite3_step(insertLine) != SQLITE_DONE) {
        Fail("storing a line");
        return Result::Failed;
    }
    return Result::Stored;
}

std::optional<bool> SqliteResearchStore::StepVerify(std::string_view verifyForm) {
    const Digest::Bytes verifyDigest = Digest::Sha256(verifyForm);
    // The key only narrows the search; the text itself decides.
    return AnyRowOfKey(VerifyKey(verifyDigest.data(), verifyDigest.size()),
                       [&] { return Digest::VerifyForm(Column(findKey, 1)) == verifyForm; });
}

std::optional<bool> SqliteResearchStore::AnyRowOfKey(sqlite3_int64 key, const std::function<bool()>& matches) {
    if (!findKey) return std::nullopt;
    StatementReset reset{findKey};
    if (sqlite3_bind_int64(findKey, 1, key) != SQLITE_OK) {
        Fail("looking up a line");
        return std::nullopt;
    }
    for (;;) {
        const int rc = sqlite3_step(findKey);
        if (rc == SQLITE_DONE) return false;
        if (rc != SQLITE_ROW) {
            Fail("looking up a line");
            return std::nullopt;
        }
        if (matches()) return true;
    }
}

bool SqliteResearchStore::StepProfile(std::string_view user, std::string_view record) {
    if (!upsertProfile) return false;
    StatementReset reset{upsertProfile};
    if (BindText(upsertProfile, 1, user) != SQLITE_OK || BindText(upsertProfile, 2, record) != SQLITE_OK ||
        sqlite3_bind_int64(upsertProfile, 3, Now()) != SQLITE_OK || sqlite3_step(upsertProfile) != SQLITE_DONE) {
        Fail("storing a profile");
        return false;
    }
    return true;
}

ResearchStore::Result SqliteResearchStore::StoreLine(std::string_view line) {
    Result result;
    {
        std::lock_guard lock(mutex);
        result = StepLine(line);
    }
    // A duplicate may be a commit of another thread that is not synced yet.
    return result != Result::Failed && !SyncCommitted() ? Result::Failed : result;
}

std::optional<bool> SqliteResearchStore::HasLine(std::string_view verifyForm) {
    std::lock_guard lock(mutex);
    return StepVerify(verifyForm);
}

bool SqliteResearchStore::StoreProfile(std::string_view user, std::string_view record) {
    bool stored;
    {
        std::lock_guard lock(mutex);
        stored = StepProfile(user, record);
    }
    return stored && SyncCommitted();
}

std::vector<ResearchStore::Outcome> SqliteResearchStore::ApplyBatch(const std::vector<Operation>& operations) {
    std::vector<Outcome> outcomes = CommitBatch(operations);
    if (!SyncCommitted()) return std::vector<Outcome>(operations.size());
    return outcomes;
}

bool SqliteResearchStore::SyncCommitted() {
    std::lock_guard guard(syncLock);
    if (walPath.empty()) return false; // closed, or opened to read
    // The WAL file stays while a connection is open, but should it have been
    // replaced, the one on disk is the one to sync.
    struct stat onDisk {}, held {};
    if (walFd >= 0 && (::stat(walPath.c_str(), &onDisk) != 0 || ::fstat(walFd, &held) != 0 ||
                       onDisk.st_ino != held.st_ino || onDisk.st_dev != held.st_dev)) {
        ::close(walFd);
        walFd = -1;
    }
    if (walFd < 0) walFd = ::open(walPath.c_str(), O_RDONLY | O_CLOEXEC);
    const bool synced = walFd >= 0 && ::fdatasync(walFd) == 0;
    if (!synced && !syncFailed)
        engine::Log::Error("research store: syncing " + walPath + " failed: " + std::strerror(errno) +
                           "; the requests since the last sync are answered with an error");
    syncFailed = !synced;
    return synced;
}

std::vector<ResearchStore::Outcome> SqliteResearchStore::CommitBatch(const std::vector<Operation>& operations) {
    std::lock_guard lock(mutex);
    std::vector<Outcome> outcomes(operations.size());
    if (!db || !insertLine) return outcomes;
    // One write transaction; its sync is SyncCommitted's. IMMEDIATE
    // takes the write lock at once, so a busy file fails here, before any
    // work, rather than at the commit.
    if (sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) {
        Fail("starting a transaction");
        return outcomes;
    }
    bool ok = true;
    for (std::size_t i = 0; i < operations.size() && ok; ++i) {
        const Operation& op = operations[i];
        Outcome& out = outcomes[i];
        switch (op.kind) {
        case Operation::Kind::Line: out.result = StepLine(op.text); break;
        case Operation::Kind::Profile: out.result = StepProfile(op.user, op.text) ? Result::Stored : Result::Failed; break;
        case Operation::Kind::Verify: {
            const auto found = StepVerify(op.text);
            out.result = found ? Result::Stored : Result::Failed;
            out.found = found.value_or(false);
            break;
        }
        }
        ok = out.result != Result::Failed;
    }
    if (ok && sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK) return outcomes;
    if (ok) Fail("committing");
    // Nothing of the batch counts as stored: every request gets its error
    // and the game sends its line again.
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    return std::vector<Outcome>(operations.size());
}

bool SqliteResearchStore::ForEachLine(const std::function<void(const std::string& line)>& visit) {
    std::lock_guard lock(mutex);
    if (!db) return false;
    sqlite3_stmt* s = nullptr;
    if (!Prepare("SELECT line FROM research_lines ORDER BY id", s)) return false;
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) visit(Column(s, 0));
    sqlite3_finalize(s);
    if (rc != SQLITE_DONE) Fail("reading the lines");
    return rc == SQLITE_DONE;
}

bool SqliteResearchStore::ForEachProfile(const std::function<void(const std::string& user, const std::string& record)>& visit) {
    std::lock_guard lock(mutex);
    if (!db) return false;
    sqlite3_stmt* s = nullptr;
    if (!Prepare("SELECT user, record FROM research_profiles ORDER BY user", s)) return false;
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) visit(Column(s, 0), Column(s, 1));
    sqlite3_finalize(s);
    if (rc != SQLITE_DONE) Fail("reading the profiles");
    return rc == SQLITE_DONE;
}
