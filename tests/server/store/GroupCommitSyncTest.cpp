// The commit and its sync apart: a GroupCommitter answers only after the
// sync that follows a batch's commit, and the SQLite store keeps its WAL
// file bounded while commits never pause.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <future>
#include <mutex>
#include <string>
#include <vector>

#include "app/server/GroupCommitter.h"
#include "app/server/SqliteResearchStore.h"

namespace {

std::filesystem::path MakeTempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "altuvo-sync-XXXXXX").string();
    if (!mkdtemp(pattern.data())) return {};
    return pattern;
}

// The real SQLite store with its sync held at a gate: the test decides when
// a sync may finish and whether it succeeds.
class HeldSyncStore final : public ResearchStore {
public:
    explicit HeldSyncStore(SqliteResearchStore& store) : store(store) {}

    void Open(bool succeed) {
        std::lock_guard guard(lock);
        open = true;
        succeeds = succeed;
        gate.notify_all();
    }
    bool SyncStarted() {
        std::unique_lock guard(lock);
        return gate.wait_for(guard, std::chrono::seconds(5), [this] { return waiting > 0; });
    }

    std::vector<Outcome> CommitBatch(const std::vector<Operation>& operations) override { return store.CommitBatch(operations); }
    bool SyncCommitted() override {
        std::unique_lock guard(lock);
        ++waiting;
        gate.notify_all();
        gate.wait(guard, [this] { return open; });
        --waiting;
        return succeeds && store.SyncCommitted();
    }
    std::vector<Outcome> ApplyBatch(const std::vector<Operation>& operations) override { return store.ApplyBatch(operations); }
    Result StoreLine(std::string_view line) override { return store.StoreLine(line); }
    std::optional<bool> HasLine(std::string_view verifyForm) override { return store.HasLine(verifyForm); }
    bool StoreProfile(std::string_view user, std::string_view record) override { return store.StoreProfile(user, record); }
    bool ForEachLine(const std::function<void(const std::string& line)>& visit) override { return store.ForEachLine(visit); }
    bool ForEachProfile(const std::function<void(const std::string&, const std::string&)>& visit) override {
        return store.ForEachProfile(visit);
    }

private:
    SqliteResearchStore& store;
    std::mutex lock;
    std::condition_variable gate;
    bool open = false;
    bool succeeds = true;
    int waiting = 0;
};

class GroupCommitSync : public ::testing::Test {
protected:
    std::filesystem::path dir;
    SqliteResearchStore sqlite;

    void SetUp() override {
        dir = MakeTempDir();
        ASSERT_FALSE(dir.empty());
        ASSERT_TRUE(sqlite.Open(dir / SqliteResearchStore::fileName));
    }
    void TearDown() override {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    static ResearchStore::Operation Line(const std::string& text) {
        return {ResearchStore::Operation::Kind::Line, text, ""};
    }
    std::vector<std::string> Lines() {
        std::vector<std::string> lines;
        EXPECT_TRUE(sqlite.ForEachLine([&](const std::string& l) { lines.push_back(l); }));
        return lines;
    }
};

TEST_F(GroupCommitSync, ALineIsAnsweredOnlyAfterTheSyncThatFollowsItsCommit) {
    for (const bool syncSucceeds : {true, false}) {
        SCOPED_TRACE(syncSucceeds ? "the sync succeeds" : "the sync fails");
        HeldSyncStore held(sqlite);
        GroupCommitter committer(held);
        const std::string text = syncSucceeds ? "synced line" : "unsynced line";
        std::promise<ResearchStore::Outcome> answered;
        auto outcome = answered.get_future();
        committer.Submit(Line(text), [&](const ResearchStore::Outcome& o) { answered.set_value(o); });

        ASSERT_TRUE(held.SyncStarted());
        const auto lines = Lines();
        EXPECT_NE(std::find(lines.begin(), lines.end(), text), lines.end()) << "committed before its sync";
        EXPECT_EQ(outcome.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout)
            << "answered before its sync finished";

        held.Open(syncSucceeds);
        ASSERT_EQ(outcome.wait_for(std::chrono::seconds(5)), std::future_status::ready);
        const ResearchStore::Outcome o = outcome.get();
        EXPECT_FALSE(o.busy);
        // A failed sync is an error for the client, which sends the line again.
        EXPECT_EQ(o.result, syncSucceeds ? ResearchStore::Result::Stored : ResearchStore::Result::Failed);
    }
    // The line whose sync failed is in the store: sent again, it is a duplicate.
    EXPECT_EQ(sqlite.StoreLine("unsynced line"), ResearchStore::Result::Duplicate);
}

TEST_F(GroupCommitSync, TheWalFileStaysBoundedWhileCommitsNeverPause) {
    // Enough lines to write several times the WAL's bound (each dirties
    // about one page of the index), committed back to back from one thread
    // as a saturated committer does: the background checkpoints never find
    // the WAL at rest, so only the committing connection can start it over.
    const auto wal = dir / (std::string(SqliteResearchStore::fileName) + "-wal");
    constexpr int lines = 48000;
    constexpr int batch = 64;
    std::uintmax_t largest = 0;
    for (int n = 0; n < lines;) {
        std::vector<ResearchStore::Operation> ops;
        for (; n < lines && static_cast<int>(ops.size()) < batch; ++n) ops.push_back(Line("steady line " + std::to_string(n)));
        const auto outcomes = sqlite.CommitBatch(ops);
        ASSERT_TRUE(std::all_of(outcomes.begin(), outcomes.end(),
                                [](const auto& o) { return o.result == ResearchStore::Result::Stored; }));
        ASSERT_TRUE(sqlite.SyncCommitted());
        struct stat info {};
        if (::stat(wal.c_str(), &info) == 0) largest = std::max<std::uintmax_t>(largest, static_cast<std::uintmax_t>(info.st_size));
    }
    // The bound is 64 MB of WAL; a background checkpoint still running when
    // it is reached delays the restart by a few more commits.
    EXPECT_LE(largest, 128u * 1024 * 1024);
    EXPECT_GT(largest, 0u);
    const auto stored = Lines();
    ASSERT_EQ(stored.size(), static_cast<std::size_t>(lines));
    EXPECT_EQ(stored.front(), "steady line 0");
    EXPECT_EQ(stored.back(), "steady line " + std::to_string(lines - 1));
}

} // namespace
