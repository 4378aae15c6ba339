#pragma once
// ---------------------------------------------------------------------------
// SqliteResearchStore: the research store in one SQLite file, the default.
//
// The file is opened in WAL mode, so `dump` can read while the server
// writes. A commit writes its pages to the WAL file and the store syncs that
// file itself (SyncCommitted), so every stored line is on disk before the
// server answers, and a GroupCommitter runs the next batch's statements
// while the last batch syncs. SQLite's own setting is NORMAL: its
// checkpoints sync both files and never reuse WAL pages that are not in the
// database file on disk. One connection serves every request thread under a
// lock; a second one copies the WAL back into the file in the background
// (checkpoints), so the commits do not wait for that. An older store file is
// upgraded in place when the server opens it (see schemaVersion).
// ---------------------------------------------------------------------------
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>

#include "app/server/ResearchStore.h"

struct sqlite3;
struct sqlite3_stmt;

class SqliteResearchStore final : public ResearchStore {
public:
    static constexpr const char* fileName = "research.sqlite"; // inside the data folder

    SqliteResearchStore() = default;
    ~SqliteResearchStore() override;
    SqliteResearchStore(const SqliteResearchStore&) = delete;
    SqliteResearchStore& operator=(const SqliteResearchStore&) = delete;

    // Opens the store file, creating it (and its tables) unless readOnly; a
    // read-only store must exist and is only read. A file that is not a
    // store of this server is left untouched: false and one log line.
    bool Open(const std::filesystem::path& file, bool readOnly = false);

    Result StoreLine(std::string_view line) override;
    std::optional<bool> HasLine(std::string_view verifyForm) override;
    bool StoreProfile(std::string_view user, std::string_view record) override;
    bool ForEachLine(const std::function<void(const std::string& line)>& visit) override;
    bool ForEachProfile(const std::function<void(const std::string& user, const std::string& record)>& visit) override;
    // One BEGIN IMMEDIATE ... COMMIT for the whole batch; when any part
    // fails, nothing of it is stored and every outcome is Failed.
    std::vector<Outcome> ApplyBatch(const std::vector<Operation>& operations) override; // commit and sync
    std::vector<Outcome> CommitBatch(const std::vector<Operation>& operations) override;
    bool SyncCommitted() override; // fdatasync of the WAL file

private:
    Result StepLine(std::string_view line); // the Step functions expect the lock held
    std::optional<bool> StepVerify(std::string_view verifyForm);
    // Whether a row of the verify key (findKey's current row) matches;
    // nullopt when the lookup failed.
    std::optional<bool> AnyRowOfKey(long long key, const std::function<bool()>& matches);
    bool StepProfile(std::string_view user, std::string_view record);
    int Version(); // PRAGMA user_version, -1 when it cannot be read
    // Creates the tables, or upgrades an older schema, in one locked
    // transaction; report: log what fails (the last attempt).
    bool SetUp(const std::filesystem::path& file, bool report);
    bool Quiet(const char* sql); // Exec without a log line
    void Close();
    bool Exec(const char* sql);
    bool Prepare(const char* sql, sqlite3_stmt*& statement);
    void Fail(const char* what); // logs what failed with SQLite's message
    // After each commit, with the WAL's length in pages: wakes the
    // background checkpoint, or checkpoints on the spot when the WAL has
    // outgrown its bound (commits that never pause leave the background
    // one no moment to finish the file).
    static int Committed(void* self, sqlite3* db, const char* name, int pages);
    void RunCheckpoints(std::string file);
    void StopCheckpoints();

    std::mutex mutex;
    sqlite3* db = nullptr;
    // The WAL file, opened on its own for SyncCommitted (which does not take
    // `mutex`); reopened when the file on disk is another one.
    std::mutex syncLock;
    std::string walPath;
    int walFd = -1;
    bool syncFailed = false; // logged once until a sync succeeds again
    std::thread checkpointer;
    std::mutex checkpointLock;
    std::condition_variable checkpointWake;
    bool checkpointWanted = false;
    bool checkpointEnd = false;
    int checkpointAsked = 0; // WAL pages when the last background checkpoint was asked for
    int failedCode = 0; // SQLite's code for the last failed SetUp
    sqlite3_stmt* insertLine = nullptr;
    sqlite3_stmt* findKey = nullptr; // the rows of one verify_key
    sqlite3_stmt* upsertProfile = nullptr;
};
