/*
 * Carries each submitted operation through the queue, a committer thread's transaction and the
 * syncer thread's sync to its callback. A watchdog thread walks the same operations in watched and
 * answers busy when a deadline passes, so two threads can race for one answer and Pending::Answer
 * lets just one through. One mutex guards the queues and the two flags; it is released around
 * calls into the store and around callbacks. Shutdown ends the stages in the order of the flow,
 * committers before syncer.
 */
#include "app/server/GroupCommitter.h"

#include <future>

#include "engine/core/Log.h"

namespace {
ResearchStore::Outcome Busy() {
    ResearchStore::Outcome outcome;
    outcome.busy = true;
    return outcome;
}
} // namespace

// The exchange hands the callback to the first caller; a later one, such as the syncer coming
// after the watchdog, returns without touching done.
void GroupCommitter::Pending::Answer(const Outcome& outcome) {
    if (answered.exchange(true)) return;
    done(outcome);
    done = nullptr; // whatever it holds goes now
}

GroupCommitter::GroupCommitter(ResearchStore& store, Options options) : store(store), options(options) {
    // Without a committer nothing would serve the queue, and a maxBatch of 0 would take nothing
    // from it, so both are raised to 1. The threads start in the constructor body, once the
    // members they use are built.
    if (this->options.committers < 1) this->options.committers = 1;
    if (this->options.maxBatch < 1) this->options.maxBatch = 1;
    for (int i = 0; i < this->options.committers; ++i) committers.emplace_back([this] { RunCommitter(); });
    syncer = std::thread([this] { RunSyncer(); });
    watchdog = std::thread([this] { RunWatchdog(); });
}

// Committers leave only when the queue is empty, so accepted operations not yet answered still
// reach the store. Only after their join does committing go false, which lets the syncer handle
// the last batches before it returns. The final busy answers do nothing for requests already
// answered.
GroupCommitter::~GroupCommitter() {
    {
        std::lock_guard guard(lock);
        ending = true;
    }
    ready.notify_all();
    watchWake.notify_all();
    for (auto& t : committers) t.join();
    {
        std::lock_guard guard(lock);
        committing = false;
    }
    syncWake.notify_all();
    syncer.join();
    watchdog.join();
    for (auto& p : watched) p->Answer(Busy());
}

void GroupCommitter::Submit(Operation operation, std::function<void(const Outcome&)> done) {
    auto pending = std::make_shared<Pending>();
    pending->operation = std::move(operation);
    pending->done = std::move(done);
    pending->deadline = std::chrono::steady_clock::now() + options.deadline;
    {
        std::lock_guard guard(lock);
        if (!ending && queue.size() < options.maxQueue) {
            queue.push_back(pending);
            watched.push_back(pending);
            pending = nullptr;
        }
    }
    // A pending that is still set was refused, because of shutdown or a full queue. It is answered
    // on the caller's own thread, after the lock is released.
    if (pending) {
        pending->Answer(Busy());
        return;
    }
    ready.notify_one();
}

void GroupCommitter::RunCommitter() {
    for (;;) {
        std::vector<PendingPtr> batch;
        {
            std::unique_lock guard(lock);
            // A batch committed while another waits for its sync would share
            // that sync: the requests wait for one larger batch instead.
            ready.wait(guard, [this] {
                // With one committer, a batch waiting for its sync holds back the next until the
                // syncer takes it out of committed. Shutdown overrides this limit.
                return ending || (!queue.empty() && committed.size() < static_cast<std::size_t>(options.committers));
            });
            // The wait lets an empty queue through only when ending is set, so this is the
            // thread's exit; with work left it carries on.
            if (queue.empty()) return;
            while (!queue.empty() && batch.size() < options.maxBatch) {
                PendingPtr p = std::move(queue.front());
                queue.pop_front();
                // Already answered busy: the client retries, no need to store it now.
                if (!p->answered) batch.push_back(std::move(p));
            }
        }
        if (batch.empty()) continue;
        std::vector<Operation> operations;
        operations.reserve(batch.size());
        for (const auto& p : batch) operations.push_back(p->operation);
        std::vector<Outcome> outcomes = store.CommitBatch(operations);
        ++batches;
        outcomes.resize(batch.size()); // a short answer counts as failed
        {
            std::lock_guard guard(lock);
            committed.push_back({std::move(batch), std::move(outcomes)});
        }
        syncWake.notify_one();
    }
}

void GroupCommitter::RunSyncer() {
    std::unique_lock guard(lock);
    for (;;) {
        syncWake.wait(guard, [this] { return !committed.empty() || !committing; });
        // Batches are looked at before the flag, so the thread cannot leave with committed work
        // unsynced.
        if (committed.empty()) return;
        std::vector<Committed> synced;
        // Taking the whole list gives all its batches one sync and lifts the committers' limit,
        // hence the notify before the slow call.
        synced.swap(committed);
        guard.unlock();
        ready.notify_all();
        // Every batch taken here was committed before this sync started.
        const bool durable = store.SyncCommitted();
        for (const auto& c : synced)
            for (std::size_t i = 0; i < c.batch.size(); ++i) c.batch[i]->Answer(durable ? c.outcomes[i] : Outcome{});
        guard.lock();
    }
}

void GroupCommitter::RunWatchdog() {
    // A stalled store is reported at most once a second, with the count.
    long unreported = 0;
    auto lastReport = std::chrono::steady_clock::time_point{};
    std::unique_lock guard(lock);
    while (!ending) {
        // The timeout paces the deadline checks; the notify only makes shutdown quicker.
        watchWake.wait_for(guard, std::chrono::milliseconds(20));
        const auto now = std::chrono::steady_clock::now();
        std::vector<PendingPtr> late;
        // Deadlines grow with the order of arrival: only the front can be due.
        while (!watched.empty() && (watched.front()->answered || watched.front()->deadline <= now)) {
            if (!watched.front()->answered) late.push_back(watched.front());
            watched.pop_front();
        }
        if (late.empty()) continue;
        guard.unlock();
        unreported += static_cast<long>(late.size());
        if (now - lastReport >= std::chrono::seconds(1)) {
            engine::Log::Warning("research store: " + std::to_string(unreported) +
                                 " requests not answered in time by the store; answered busy");
            unreported = 0;
            lastReport = now;
        }
        for (auto& p : late) p->Answer(Busy());
        guard.lock();
    }
}

GroupCommitter::Outcome GroupCommitter::Wait(Operation operation) {
    std::promise<Outcome> promise;
    auto future = promise.get_future();
    // Blocks the caller until the syncer, the watchdog or a refused Submit fills the promise.
    Submit(std::move(operation), [&promise](const Outcome& outcome) { promise.set_value(outcome); });
    return future.get();
}

// Goes past the queue, so neither the deadline nor the busy answer applies here.
std::vector<GroupCommitter::Outcome> GroupCommitter::ApplyBatch(const std::vector<Operation>& operations) {
    return store.ApplyBatch(operations);
}

ResearchStore::Result GroupCommitter::StoreLine(std::string_view line) {
    Operation op;
    op.kind = Operation::Kind::Line;
    op.text = line;
    const Outcome outcome = Wait(std::move(op));
    return outcome.busy ? Result::Failed : outcome.result;
}

std::optional<bool> GroupCommitter::HasLine(std::string_view verifyForm) {
    Operation op;
    op.kind = Operation::Kind::Verify;
    op.text = verifyForm;
    const Outcome outcome = Wait(std::move(op));
    // nullopt means the store could not tell, which a caller must not take for "not stored".
    if (outcome.busy || outcome.result == Result::Failed) return std::nullopt;
    return outcome.found;
}

bool GroupCommitter::StoreProfile(std::string_view user, std::string_view record) {
    Operation op;
    op.kind = Operation::Kind::Profile;
    op.user = user;
    op.text = record;
    const Outcome outcome = Wait(std::move(op));
    return !outcome.busy && outcome.result != Result::Failed;
}

bool GroupCommitter::ForEachLine(const std::function<void(const std::string& line)>& visit) { return store.ForEachLine(visit); }

bool GroupCommitter::ForEachProfile(const std::function<void(const std::string& user, const std::string& record)>& visit) {
    return store.ForEachProfile(visit);
}
