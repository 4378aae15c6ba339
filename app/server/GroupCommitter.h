#pragma once
// ---------------------------------------------------------------------------
// GroupCommitter: a ResearchStore in front of another that batches the
// operations of concurrent requests into one transaction
// (ResearchStore::CommitBatch of the store behind it). A syncing thread
// makes the committed batches durable (SyncCommitted), one sync for all the
// batches committed while the last one ran, while the committers go on with
// the next. Each request gets its outcome only after the sync that holds its
// record: never an acknowledgement before durability.
//
// A request that is not answered within the deadline (a locked SQLite file,
// a stalled PostgreSQL) gets a busy outcome (the server answers 503 and the
// game retries); requests that need no store are not held up by it. An
// operation that timed out before its batch started is dropped, so a stuck
// store does not build up a backlog.
//
//   SqliteResearchStore store;  store.Open(file);
//   GroupCommitter committer(store);          // one committer for SQLite
//   ResearchProtocol protocol(committer, ...);
// ---------------------------------------------------------------------------
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "app/server/ResearchStore.h"

class GroupCommitter final : public ResearchStore {
public:
    struct Options {
        int committers = 1;                         // batches in flight at once (PostgreSQL: its pool size)
        std::chrono::milliseconds deadline{2000};   // from Submit to the outcome
        std::size_t maxBatch = 512;                 // operations in one transaction
        std::size_t maxQueue = 65536;               // waiting operations; more are busy at once
    };

    explicit GroupCommitter(ResearchStore& store) : GroupCommitter(store, Options{}) {}
    GroupCommitter(ResearchStore& store, Options options);
    ~GroupCommitter() override; // finishes the batches in progress, answers the rest busy
    GroupCommitter(const GroupCommitter&) = delete;
    GroupCommitter& operator=(const GroupCommitter&) = delete;

    void Submit(Operation operation, std::function<void(const Outcome&)> done) override;
    std::vector<Outcome> ApplyBatch(const std::vector<Operation>& operations) override;

    // The single operations wait for their batch.
    Result StoreLine(std::string_view line) override;
    std::optional<bool> HasLine(std::string_view verifyForm) override;
    bool StoreProfile(std::string_view user, std::string_view record) override;
    // Reads go straight to the store behind.
    bool ForEachLine(const std::function<void(const std::string& line)>& visit) override;
    bool ForEachProfile(const std::function<void(const std::string& user, const std::string& record)>& visit) override;

    // Transactions committed so far (for tests and the benchmark).
    long Batches() const { return batches; }

private:
    struct Pending {
        Operation operation;
        std::function<void(const Outcome&)> done;
        std::chrono::steady_clock::time_point deadline;
        std::atomic<bool> answered = false;
        void Answer(const Outcome& outcome); // the first answer wins
    };
    using PendingPtr = std::shared_ptr<Pending>;

    Outcome Wait(Operation operation);
    void RunCommitter();
    void RunSyncer();
    void RunWatchdog();

    struct Committed {
        std::vector<PendingPtr> batch;
        std::vector<Outcome> outcomes;
    };

    ResearchStore& store;
    Options options;
    std::mutex lock;
    std::condition_variable ready;
    std::condition_variable watchWake;
    std::deque<PendingPtr> queue;    // not yet in a batch
    std::deque<PendingPtr> watched;  // every unanswered one, oldest first
    std::vector<Committed> committed; // waiting for their sync
    std::condition_variable syncWake;
    bool ending = false;
    bool committing = true;           // false once the committers have finished
    std::atomic<long> batches = 0;
    std::vector<std::thread> committers;
    std::thread syncer;
    std::thread watchdog;
};
