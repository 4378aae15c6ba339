#include "app/server/SqliteResearchStore.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include "app/server/Digest.h"
#include "engine/core/Log.h"

namespace {

// Bumped when the tables change, so a later server can tell what it opens.
// 1: `digest` unique on its own and a second index on `verify_digest`.
// 2: one unique index on (verify_digest, digest): it refuses the same lines
//    (the verify form follows from the line) and answers the verify lookups
//    by its first column, at one index page per stored line instead of two.
constexpr int schemaVersion = 2;

const char* const linesTable =
    "  id INTEGER PRIMARY KEY,"
    "  digest BLOB NOT NULL,"             // SHA-256 of the line
    "  verify_digest BLOB NOT NULL,"      // SHA-256 of its verify form
    "  line TEXT NOT NULL,"
    "  received INTEGER NOT NULL);";      // Unix seconds

const std::string schema = std::string("CREATE TABLE IF NOT EXISTS research_lines(") + linesTable +
    "CREATE UNIQUE INDEX IF NOT EXISTS research_lines_key ON research_lines(verify_digest, digest);"
    "CREATE TABLE IF NOT EXISTS research_profiles("
    "  user TEXT PRIMARY KEY,"
    "  record TEXT NOT NULL,"
    "  received INTEGER NOT NULL);";

// Version 1 to 2 in place, inside the set-up transaction: every line is
// copied with its id (so the arrival order stays), the old table and its two
// indexes go, the new index is built once over the copy. A failure anywhere
// rolls the whole step back and leaves the version-1 file as it was.
const std::string upgradeFrom1 = std::string("CREATE TABLE research_lines_v2(") + linesTable +
    "INSERT INTO research_lines_v2(id, digest, verify_digest, line, received)"
    "  SELECT id, digest, verify_digest, line, received FROM research_lines ORDER BY id;"
    "DROP TABLE research_lines;"
    "ALTER TABLE research_lines_v2 RENAME TO research_lines;";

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
    sqlite3_finalize(findVerify);
    sqlite3_finalize(upsertProfile);
    insertLine = findVerify = upsertProfile = nullptr;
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
        if (!Prepare("INSERT INTO research_lines(digest, verify_digest, line, received) VALUES(?1, ?2, ?3, ?4) "
                     "ON CONFLICT(verify_digest, digest) DO NOTHING",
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
    if (!Prepare("SELECT line FROM research_lines WHERE verify_digest = ?1", findVerify)) {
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
    if (ok && found == 1) {
        engine::Log::Info("research store: upgrading " + file.string() + " from schema 1 to " +
                          std::to_string(schemaVersion));
        ok = run(upgradeFrom1);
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
    StatementReset reset{insertLine};
    if (BindDigest(insertLine, 1, Digest::Sha256(line)) != SQLITE_OK ||
        BindDigest(insertLine, 2, Digest::Sha256(Digest::VerifyForm(line))) != SQLITE_OK ||
        BindText(insertLine, 3, line) != SQLITE_OK || sqlite3_bind_int64(insertLine, 4, Now()) != SQLITE_OK ||
        sqlite3_step(insertLine) != SQLITE_DONE) {
        Fail("storing a line");
        return Result::Failed;
    }
    return sqlite3_changes(db) > 0 ? Result::Stored : Result::Duplicate;
}

std::optional<bool> SqliteResearchStore::StepVerify(std::string_view verifyForm) {
    if (!findVerify) return std::nullopt;
    StatementReset reset{findVerify};
    if (BindDigest(findVerify, 1, Digest::Sha256(verifyForm)) != SQLITE_OK) {
        Fail("looking up a line");
        return std::nullopt;
    }
    // The digest only narrows the search; the text itself decides.
    for (;;) {
        const int rc = sqlite3_step(findVerify);
        if (rc == SQLITE_DONE) return false;
        if (rc != SQLITE_ROW) {
            Fail("looking up a line");
            return std::nullopt;
        }
        if (Digest::VerifyForm(Column(findVerify, 0)) == verifyForm) return true;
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
