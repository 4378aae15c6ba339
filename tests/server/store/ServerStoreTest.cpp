/*
 * Runs one set of behaviour tests against both the SQLite and the PostgreSQL store, and further
 * tests against SQLite files alone: foreign files, readers, old schema versions, simultaneous
 * opening. The ServerStore fixture owns the temporary folder or cluster and the open store. Tests
 * write through StoreLine, StoreProfile or ApplyBatch and read back through Lines and Profiles,
 * some of them after Reopen so that the answer comes from what was persisted. Two tests put
 * GroupCommitter, ResearchProtocol and ResearchServer on top of a store and speak HTTP to it while
 * it is killed or locked. A store is closed before its folder or cluster goes.
 */
#include <gtest/gtest.h>

#include "app/server/testing/SqliteFile.h"

#include <algorithm>
#include <fstream>
#include <functional>
#include <ostream>
#include <map>
#include <memory>
#include <sstream>
#include <vector>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <mutex>
#include <set>
#include <thread>

#include "PostgresInstance.h"
#include "app/server/GroupCommitter.h"
#include "app/server/ResearchProtocol.h"
#include "app/server/ResearchServer.h"
#include "app/server/testing/LoopbackClient.h"
#include "app/server/testing/SqliteLock.h"
#include "engine/core/Log.h"
#include "app/server/Digest.h"
#include "app/server/PostgresResearchStore.h"
#include "app/server/SqliteResearchStore.h"

namespace {

// The parameter of the ServerStore suite. Tests branch on it where the backends need different
// handling: how the store is opened, how many committers run, and how another client blocks or
// refuses a write.
enum class Backend : int { Sqlite = 0, Postgres = 1 };

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Backend.
void PrintTo(Backend b, std::ostream* os) { *os << (b == Backend::Sqlite ? "SQLite" : "PostgreSQL"); }

// mkdtemp writes the chosen name over the X's in the buffer, which is why pattern is a mutable
// string and is returned afterwards. An empty path means failure; callers assert on it and remove
// the folder themselves.
std::filesystem::path MakeTempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "altuvo-store-XXXXXX").string();
    if (!mkdtemp(pattern.data())) return {};
    return pattern;
}

// The same behaviour is required of every backend.
class ServerStore : public ::testing::TestWithParam<Backend> {
protected:
    // Set for SQLite only. It stays empty on PostgreSQL, where the cluster has a folder of its
    // own, and TearDown checks for that.
    std::filesystem::path dir;
    // Declared before store, so even without TearDown the store would be destroyed first and the
    // server stopped after it.
    PostgresInstance postgres;
    // Kept after SetUp because Reopen, the forked server and the psql commands all have to reach
    // the same cluster.
    std::string connection;
    // Null while Reopen swaps stores, after a failed or skipped SetUp, and during the rounds of
    // the kill test.
    std::unique_ptr<ResearchStore> store;

    // GTEST_SKIP returns from SetUp and the test body is not run, but TearDown still is, so it has
    // to cope with a null store and an empty dir.
    void SetUp() override {
        if (GetParam() == Backend::Postgres) {
            if (!PostgresResearchStore::Available()) GTEST_SKIP() << "built without libpq";
            std::string why;
            connection = postgres.Start(why);
            if (connection.empty()) GTEST_SKIP() << why;
        } else {
            dir = MakeTempDir();
            ASSERT_FALSE(dir.empty());
        }
        // An ASSERT failing inside Reopen returns from Reopen only; GoogleTest still sees the
        // fatal failure after SetUp and leaves the test body out.
        Reopen();
    }

    // The store closes first, while its server or file still exists. The error_code overload keeps
    // a failed removal from throwing out of the teardown.
    void TearDown() override {
        store.reset();
        postgres.Stop();
        std::error_code ec;
        if (!dir.empty()) std::filesystem::remove_all(dir, ec);
    }

    // Closes the old store before opening the new one, so nothing kept in memory can answer for
    // the database. If Open fails, store stays null.
    void Reopen() {
        store.reset();
        if (GetParam() == Backend::Postgres) {
            auto s = std::make_unique<PostgresResearchStore>();
            ASSERT_TRUE(s->Open(connection));
            store = std::move(s);
        } else {
            auto s = std::make_unique<SqliteResearchStore>();
            ASSERT_TRUE(s->Open(dir / SqliteResearchStore::fileName));
            store = std::move(s);
        }
    }

    // Uses EXPECT because ASSERT needs a function returning void. The order is the one ForEachLine
    // delivers, which the tests compare with the order of arrival.
    std::vector<std::string> Lines() {
        std::vector<std::string> lines;
        EXPECT_TRUE(store->ForEachLine([&](const std::string& l) { lines.push_back(l); }));
        return lines;
    }

    // Collected in a map, so comparisons do not depend on the order in which the store reports its
    // users.
    std::map<std::string, std::string> Profiles() {
        std::map<std::string, std::string> profiles;
        EXPECT_TRUE(store->ForEachProfile([&](const std::string& u, const std::string& r) { profiles[u] = r; }));
        return profiles;
    }
};

using R = ResearchStore::Result;

// "b,2" goes in before "a,1" so that arrival order and sorted order differ; a store that returned
// its lines sorted would fail the last check.
TEST_P(ServerStore, KeepsEachLineOnceInArrivalOrder) {
    EXPECT_EQ(store->StoreLine("b,2"), R::Stored);
    EXPECT_EQ(store->StoreLine("a,1"), R::Stored);
    EXPECT_EQ(store->StoreLine("b,2"), R::Duplicate);
    // Shares its verify form with "b,2" but is another line, so it must not be taken for a
    // duplicate.
    EXPECT_EQ(store->StoreLine("b;2"), R::Stored);
    EXPECT_EQ(store->StoreLine("c"), R::Stored);
    EXPECT_EQ(store->StoreLine("a,1"), R::Duplicate);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"b,2", "a,1", "b;2", "c"}));
}

// The verify form of a line has ';' where the line has ','. HasLine expects the form ready made
// and does not convert its argument, so the stored text itself is not found when it contains
// commas. A prefix such as "plai" does not match either.
TEST_P(ServerStore, FindsLinesByTheirVerifyForm) {
    ASSERT_EQ(store->StoreLine("u;[x][01];sessionId:s,type:GAME,level:SCN_A"), R::Stored);
    ASSERT_EQ(store->StoreLine("plain"), R::Stored);
    const std::vector<std::pair<std::string, bool>> cases = {
        {"u;[x][01];sessionId:s;type:GAME;level:SCN_A", true},
        {"u;[x][01];sessionId:s,type:GAME,level:SCN_A", false}, // with commas it is not the verify form
        {"u;[x][01];sessionId:s;type:GAME;level:SCN_B", false},
        {"plain", true},
        {"plai", false},
        {"", false},
    };
    // Compared as optionals: an empty optional equals neither true nor false, so a lookup that
    // gave no answer cannot pass for "not there".
    for (const auto& [form, expected] : cases) EXPECT_EQ(store->HasLine(form), std::optional<bool>(expected)) << form;
}

TEST_P(ServerStore, KeepsBytesExactly) {
    // The explicit length 10 keeps the bytes after the NUL; the constructor taking just a pointer
    // would stop at "nul". PostgreSQL's text type accepts neither a NUL nor invalid UTF-8, so
    // these lines need byte columns there.
    const std::vector<std::string> lines = {
        std::string("nul\0inside", 10), "caf\xc3\xa9 \xe2\x9c\x88", "not utf-8 \xff\xfe", "two\nrows\r\n", "quote ' \" \\ %",
        std::string(20000, 'x'),
    };
    for (const auto& line : lines) EXPECT_EQ(store->StoreLine(line), R::Stored);
    EXPECT_EQ(Lines(), lines);
    for (const auto& line : lines) EXPECT_EQ(store->HasLine(Digest::VerifyForm(line)), std::optional<bool>(true));
    // Three bytes: 'u', 0xFF and a NUL. The user, which is the key of a profile, has to be kept as
    // exactly as the record.
    const std::string user("u\xff\0", 3);
    EXPECT_TRUE(store->StoreProfile(user, user + ";record\n"));
    EXPECT_EQ(Profiles(), (std::map<std::string, std::string>{{user, user + ";record\n"}}));
}

// The second record of u-1 takes the place of the first and leaves u-2 alone. Replacing reports
// true just as a first store does.
TEST_P(ServerStore, ReplacesTheProfileOfAUser) {
    EXPECT_TRUE(store->StoreProfile("u-1", "u-1;levelSolved:0"));
    EXPECT_TRUE(store->StoreProfile("u-2", "u-2;levelSolved:0"));
    EXPECT_TRUE(store->StoreProfile("u-1", "u-1;levelSolved:2"));
    EXPECT_EQ(Profiles(), (std::map<std::string, std::string>{{"u-1", "u-1;levelSolved:2"}, {"u-2", "u-2;levelSolved:0"}}));
}

// After Reopen the duplicate can only be recognised from what was persisted, and "second" has to
// line up behind the line of the earlier session.
TEST_P(ServerStore, EverythingSurvivesReopening) {
    ASSERT_EQ(store->StoreLine("first,line"), R::Stored);
    ASSERT_TRUE(store->StoreProfile("u-1", "u-1;levelSolved:1"));
    Reopen();
    EXPECT_EQ(store->StoreLine("first,line"), R::Duplicate);
    EXPECT_EQ(store->StoreLine("second"), R::Stored);
    EXPECT_EQ(store->HasLine("first;line"), std::optional<bool>(true));
    EXPECT_EQ(Lines(), (std::vector<std::string>{"first,line", "second"}));
    EXPECT_EQ(Profiles(), (std::map<std::string, std::string>{{"u-1", "u-1;levelSolved:1"}}));
}

// Covers the TEST_P cases of this suite further down as well, since GoogleTest expands them once
// all are registered. The lambda supplies the test name suffix, which may hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Backends, ServerStore, ::testing::Values(Backend::Sqlite, Backend::Postgres),
                         [](const auto& info) { return info.param == Backend::Sqlite ? "Sqlite" : "Postgres"; });

// Binary mode, so that before and after snapshots compare byte for byte. A file that cannot be
// opened reads as an empty string.
std::string ReadAll(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Wrapped in a void function because ASSERT_TRUE needs one. A failure here returns to the calling
// case and is recorded, but does not end the test.
void MakeSqlite(const std::filesystem::path& file, const char* sql) {
    ASSERT_TRUE(research_testing::MakeSqliteFile(file, sql));
}

// Each case makes a file, takes a snapshot, and expects Open to refuse it without changing a byte.
// The cases go from no database at all, through a header cut off at 24 of SQLite's 100 bytes and a
// foreign schema, to a user_version of 99, above the 3 that the store writes.
TEST(ServerSqliteStore, LeavesFilesThatAreNotItsStoreUntouched) {
    const auto dir = MakeTempDir();
    ASSERT_FALSE(dir.empty());
    struct Case {
        const char* what;
        std::function<void(const std::filesystem::path&)> make;
    };
    const std::vector<Case> cases = {
        {"text file", [](const auto& f) { std::ofstream(f, std::ios::binary) << "user;line one\nuser;line two\n"; }},
        {"truncated SQLite header", [](const auto& f) { std::ofstream(f, std::ios::binary) << std::string("SQLite format 3\0\x10\x00garbage", 24); }},
        {"another program's database", [](const auto& f) { MakeSqlite(f, "CREATE TABLE notes(text TEXT); INSERT INTO notes VALUES('keep me');"); }},
        {"a newer store", [](const auto& f) { MakeSqlite(f, "CREATE TABLE research_lines(x); PRAGMA user_version = 99;"); }},
    };
    for (const auto& c : cases) {
        const auto file = dir / (std::string(c.what) + ".sqlite");
        c.make(file);
        const std::string before = ReadAll(file);
        SqliteResearchStore store;
        EXPECT_FALSE(store.Open(file)) << c.what;
        // A store whose Open failed must still answer calls, with Failed.
        EXPECT_EQ(store.StoreLine("x"), R::Failed) << c.what;
        EXPECT_EQ(ReadAll(file), before) << c.what;
    }
    // Read-only opening creates nothing.
    SqliteResearchStore reader;
    EXPECT_FALSE(reader.Open(dir / "missing.sqlite", true));
    EXPECT_FALSE(std::filesystem::exists(dir / "missing.sqlite"));
    std::filesystem::remove_all(dir);
}

// The writer stays open throughout, so both readers work beside a live server. The first one is
// closed by its block before "two" is stored; the second is a fresh open and has to see both
// lines.
TEST(ServerSqliteStore, ReaderSeesWhatTheServerStored) {
    const auto dir = MakeTempDir();
    ASSERT_FALSE(dir.empty());
    const auto file = dir / SqliteResearchStore::fileName;
    SqliteResearchStore writer;
    ASSERT_TRUE(writer.Open(file));
    ASSERT_EQ(writer.StoreLine("one"), R::Stored);
    {
        // While the server still has the file open (its changes in the WAL)...
        SqliteResearchStore reader;
        ASSERT_TRUE(reader.Open(file, true));
        std::vector<std::string> lines;
        EXPECT_TRUE(reader.ForEachLine([&](const std::string& l) { lines.push_back(l); }));
        EXPECT_EQ(lines, std::vector<std::string>{"one"});
        EXPECT_EQ(reader.StoreLine("never"), R::Failed) << "a reader writes nothing";
    }
    ASSERT_EQ(writer.StoreLine("two"), R::Stored);
    SqliteResearchStore reader;
    ASSERT_TRUE(reader.Open(file, true));
    std::vector<std::string> lines;
    EXPECT_TRUE(reader.ForEachLine([&](const std::string& l) { lines.push_back(l); }));
    EXPECT_EQ(lines, (std::vector<std::string>{"one", "two"}));
    std::filesystem::remove_all(dir);
}

// Upper-case digits for SQL blob literals of the form X'..'. The loop variable is unsigned so that
// the shift cannot give a negative index: 0xAF becomes 10 and 15, hence "AF".
std::string Hex(const Digest::Bytes& bytes) {
    static const char* digits = "0123456789ABCDEF";
    std::string hex;
    for (unsigned char b : bytes) {
        hex += digits[b >> 4];
        hex += digits[b & 15];
    }
    return hex;
}

// A store as an earlier version of the server left it. Version 1: `digest`
// unique on its own, a second index on `verify_digest`; version 2: one unique
// index on (verify_digest, digest).
std::string OldStore(int version, const std::vector<std::pair<long, std::string>>& lines) {
    // The journal mode is set before BEGIN because SQLite cannot switch to WAL inside a
    // transaction. The lines then go in under one transaction instead of one commit each.
    std::string sql =
        "PRAGMA journal_mode=WAL;"
        "CREATE TABLE research_lines(id INTEGER PRIMARY KEY, digest BLOB NOT NULL" +
        std::string(version == 1 ? " UNIQUE" : "") +
        ",  verify_digest BLOB NOT NULL, line TEXT NOT NULL, received INTEGER NOT NULL);" +
        (version == 1 ? "CREATE INDEX research_lines_verify ON research_lines(verify_digest);"
                      : "CREATE UNIQUE INDEX research_lines_key ON research_lines(verify_digest, digest);") +
        "CREATE TABLE research_profiles(user TEXT PRIMARY KEY, record TEXT NOT NULL, received INTEGER NOT NULL);"
        "INSERT INTO research_profiles VALUES('u-1', 'u-1;age:30', 1700000000);"
        "PRAGMA user_version=" + std::to_string(version) + "; BEGIN;";
    // Doubles single quotes for the SQL literal, so "it's" becomes 'it''s'. The values follow the
    // column order of the table above, and the digests come from the Digest functions, so the
    // upgraded store can recognise the same lines again.
    for (const auto& [id, line] : lines) {
        std::string quoted;
        for (char c : line) quoted += c == '\'' ? std::string("''") : std::string(1, c);
        sql += "INSERT INTO research_lines VALUES(" + std::to_string(id) + ", X'" + Hex(Digest::Sha256(line)) +
               "', X'" + Hex(Digest::Sha256(Digest::VerifyForm(line))) + "', '" + quoted + "', 1700000000);";
    }
    // The script ends outside any transaction, so a caller can append statements, as the failing
    // upgrade test does.
    return sql + "COMMIT;";
}

// Lines of different verify forms whose keys are equal (a key is eight bytes
// of a digest, so this can happen): the key only narrows, the digest decides.
TEST(ServerSqliteStore, LinesSharingAKeyAreStillToldApart) {
    const auto dir = MakeTempDir();
    ASSERT_FALSE(dir.empty());
    const auto file = dir / SqliteResearchStore::fileName;
    {
        // Closed at the end of this block, before the row is changed from outside.
        SqliteResearchStore store;
        ASSERT_TRUE(store.Open(file));
        ASSERT_EQ(store.StoreLine("u-1;first"), R::Stored);
    }
    // Give the stored line the key "u-1;second" will get.
    const Digest::Bytes second = Digest::Sha256("u-1;second");
    // The first digest byte ends up highest. SQLite integers are signed 64-bit, hence the cast
    // before printing: a digest starting with 0x80 or more gives a negative key, and eight 0xFF
    // bytes would give -1.
    unsigned long long bits = 0;
    for (std::size_t i = 0; i < 8; ++i) bits = bits << 8 | second[i];
    const std::string key = std::to_string(static_cast<long long>(bits));
    // Here the helper runs its script on the file that already exists; the UPDATE needs the table
    // made by the store above.
    ASSERT_TRUE(research_testing::MakeSqliteFile(
        file, "UPDATE research_lines SET verify_key = " + key + " WHERE line = 'u-1;first';"));
    SqliteResearchStore store;
    ASSERT_TRUE(store.Open(file));
    // "u-1;first" now sits under the key looked up here, so a lookup that trusted the key alone
    // would say true.
    EXPECT_EQ(store.HasLine("u-1;second"), std::optional<bool>(false)) << "the text decides a verify question";
    EXPECT_EQ(store.StoreLine("u-1;second"), R::Stored) << "a line refused for another line's key is lost";
    EXPECT_EQ(store.StoreLine("u-1;second"), R::Duplicate);
    EXPECT_EQ(store.HasLine("u-1;second"), std::optional<bool>(true));
    // Confirms that the collision was real: both lines are stored under the same key. It also
    // shows that the index on verify_key must not be unique.
    EXPECT_EQ(research_testing::QuerySqliteFile(file, "SELECT count(*) FROM research_lines WHERE verify_key = " + key),
              "2");
    std::filesystem::remove_all(dir);
}

// The parameter is the old schema version, which OldStore both builds and writes to user_version.
class OldSqliteStore : public ::testing::TestWithParam<int> {};
INSTANTIATE_TEST_SUITE_P(Versions, OldSqliteStore, ::testing::Values(1, 2));

// Builds an old store, lets a plain Open upgrade it, and checks it first through the store's own
// calls, then by querying the file directly, and last through a second Open.
TEST_P(OldSqliteStore, IsUpgradedInPlaceKeepingEveryLineOnce) {
    const auto dir = MakeTempDir();
    ASSERT_FALSE(dir.empty());
    const auto file = dir / SqliteResearchStore::fileName;
    // Ids with gaps (as lines of failed batches leave them), lines that
    // differ only by ',' and ';' (one verify form, two lines), a quote.
    std::vector<std::pair<long, std::string>> old = {{1, "a,1"}, {2, "a;1"}, {5, "it's"}, {9, "b,2,3"}};
    // Ids 10, 12, ... up to 10 + 2 * 1999 = 4008, so the gaps run through the whole table.
    for (long n = 0; n < 2000; ++n) old.emplace_back(10 + 2 * n, "u-7;[05/03/2026];type:CRASH,n:" + std::to_string(n));
    ASSERT_TRUE(research_testing::MakeSqliteFile(file, OldStore(GetParam(), old)));

    std::vector<std::string> expected;
    for (const auto& entry : old) expected.push_back(entry.second);
    {
        SqliteResearchStore store;
        ASSERT_TRUE(store.Open(file));
        std::vector<std::string> lines;
        EXPECT_TRUE(store.ForEachLine([&](const std::string& l) { lines.push_back(l); }));
        EXPECT_EQ(lines, expected) << "every line once, in the order it came";
        // Duplicates are refused as before, the verify lookups still find
        // each form, and new lines come after the old ones.
        for (const char* line : {"a,1", "a;1", "it's", "b,2,3", "u-7;[05/03/2026];type:CRASH,n:1999"})
            EXPECT_EQ(store.StoreLine(line), R::Duplicate) << line;
        // This form belongs to two stored lines, "a,1" and "a;1".
        EXPECT_EQ(store.HasLine("a;1"), std::optional<bool>(true));
        EXPECT_EQ(store.HasLine("b;2;3"), std::optional<bool>(true));
        // Only the beginning of a stored form, so it must not be found.
        EXPECT_EQ(store.HasLine("b;2"), std::optional<bool>(false));
        EXPECT_EQ(store.StoreLine("b;2,3"), R::Stored) << "same verify form, another line";
        EXPECT_EQ(store.StoreLine("b;2,3"), R::Duplicate);
        std::map<std::string, std::string> profiles;
        EXPECT_TRUE(store.ForEachProfile([&](const std::string& u, const std::string& r) { profiles[u] = r; }));
        EXPECT_EQ(profiles, (std::map<std::string, std::string>{{"u-1", "u-1;age:30"}}));
    }
    // The line added after the upgrade belongs at the end, behind the old ones.
    expected.push_back("b;2,3");
    EXPECT_EQ(research_testing::QuerySqliteFile(file, "PRAGMA user_version"), "3");
    // The ids survive the copy: 1 is still the lowest, the last old id is 4008, and the new line
    // got 4009. The count is 4 + 2000 old lines plus 1 new one.
    EXPECT_EQ(research_testing::QuerySqliteFile(file, "SELECT min(id), max(id), count(*) FROM research_lines"),
              "1|4009|2005");
    // An old index left behind would add a row here, including the automatic one SQLite makes for
    // the UNIQUE column of version 1.
    EXPECT_EQ(research_testing::QuerySqliteFile(
                  file, "SELECT name FROM sqlite_schema WHERE type = 'index' AND tbl_name = 'research_lines'"),
              "research_lines_verify_key");
    // The key of a copied line is the one a new line gets: the first eight
    // bytes of its verify digest, big-endian.
    EXPECT_EQ(research_testing::QuerySqliteFile(file, "SELECT count(*) FROM research_lines WHERE verify_key = "
                                                      "(SELECT verify_key FROM research_lines WHERE line = 'b;2,3')"),
              "2");
    // printf shows the signed key as its 64-bit pattern, padded to 16 digits, so negative keys and
    // leading zero bytes compare correctly with the hex of the digest.
    EXPECT_EQ(research_testing::QuerySqliteFile(file, "SELECT hex(substr(verify_digest, 1, 8)) = printf('%016X', "
                                                      "verify_key) FROM research_lines WHERE id = 4009"),
              "1");
    // Opening the upgraded store again changes nothing.
    SqliteResearchStore again;
    ASSERT_TRUE(again.Open(file));
    std::vector<std::string> lines;
    EXPECT_TRUE(again.ForEachLine([&](const std::string& l) { lines.push_back(l); }));
    EXPECT_EQ(lines, expected);
    EXPECT_EQ(again.StoreLine("a,1"), R::Duplicate);
    std::filesystem::remove_all(dir);
}

TEST_P(OldSqliteStore, AnUpgradeThatFailsLeavesItAsItWas) {
    const auto dir = MakeTempDir();
    ASSERT_FALSE(dir.empty());
    const auto file = dir / SqliteResearchStore::fileName;
    // A table in the way of the upgrade's copy: the step cannot finish.
    ASSERT_TRUE(research_testing::MakeSqliteFile(
        file, OldStore(GetParam(), {{1, "a,1"}, {2, "b"}}) + "CREATE TABLE research_lines_v3(x);"));
    // Taken before Open, with the obstructing table already in the file, so any difference later
    // comes from the attempted upgrade.
    const std::string before = ReadAll(file);
    SqliteResearchStore store;
    EXPECT_FALSE(store.Open(file));
    EXPECT_EQ(store.StoreLine("c"), R::Failed);
    // Compared inside EXPECT_TRUE, so a mismatch prints the message instead of two binary files.
    EXPECT_TRUE(ReadAll(file) == before) << "the file was changed";
    // The version number must go on describing the layout that is really there, otherwise a later
    // Open would treat old tables as new ones.
    EXPECT_EQ(research_testing::QuerySqliteFile(file, "PRAGMA user_version"), std::to_string(GetParam()));
    // The readers still read it as it is.
    SqliteResearchStore reader;
    // Opening read-only accepts the old layouts without upgrading them, so it also works where the
    // writing Open fails.
    ASSERT_TRUE(reader.Open(file, true));
    std::vector<std::string> lines;
    EXPECT_TRUE(reader.ForEachLine([&](const std::string& l) { lines.push_back(l); }));
    EXPECT_EQ(lines, (std::vector<std::string>{"a,1", "b"}));
    std::filesystem::remove_all(dir);
}

} // namespace

// ---------------------------------------------------------------------------
// Batches, simultaneous starts and a server killed in the middle of its
// group commits.

namespace {

// Outcomes match the operations by index. The third field of an operation is the user, filled in
// for a profile only.
TEST_P(ServerStore, ABatchCarriesEveryKindOfOperationInOneGo) {
    using Op = ResearchStore::Operation;
    ASSERT_EQ(store->StoreLine("old,line"), R::Stored);
    std::vector<Op> batch(5);
    batch[0] = {Op::Kind::Line, "new,line", ""};
    batch[1] = {Op::Kind::Line, "old,line", ""};
    batch[2] = {Op::Kind::Verify, "new;line", ""};   // written earlier in the same batch
    batch[3] = {Op::Kind::Verify, "never;sent", ""};
    batch[4] = {Op::Kind::Profile, "u-1;age:30", "u-1"};
    const auto outcomes = store->ApplyBatch(batch);
    ASSERT_EQ(outcomes.size(), 5u);
    EXPECT_EQ(outcomes[0].result, R::Stored);
    EXPECT_EQ(outcomes[1].result, R::Duplicate);
    EXPECT_TRUE(outcomes[2].found);
    // For a Verify, result tells that the question was carried out and found holds the answer.
    // Stored here does not mean that a line was added; the check of Lines below shows that it was
    // not.
    EXPECT_EQ(outcomes[3].result, R::Stored);
    EXPECT_FALSE(outcomes[3].found);
    EXPECT_NE(outcomes[4].result, R::Failed);
    // Shows that the batch was committed and not merely answered.
    Reopen();
    EXPECT_EQ(Lines(), (std::vector<std::string>{"old,line", "new,line"}));
    EXPECT_EQ(Profiles(), (std::map<std::string, std::string>{{"u-1", "u-1;age:30"}}));
}

// A statement refused by the database in the middle of a batch: nothing of
// the batch is stored, every request gets its error, and the connection
// serves the next batch.
TEST_P(ServerStore, AStatementRefusedInABatchStoresNothingOfItAndTheNextBatchIsServed) {
    using Op = ResearchStore::Operation;
    // Stored ahead of the batch, so that a Verify has something to find both in the refused batch
    // and in the ones after it.
    ASSERT_EQ(store->StoreLine("old,line"), R::Stored);
    if (GetParam() == Backend::Sqlite) {
        // The trigger is added through a second connection while the store stays open, so the
        // refusal reaches it in the middle of normal work.
        ASSERT_TRUE(research_testing::MakeSqliteFile(
            dir / SqliteResearchStore::fileName,
            "CREATE TRIGGER refuse BEFORE INSERT ON research_lines WHEN NEW.line = 'poison' "
            "BEGIN SELECT RAISE(ABORT, 'refused'); END;"));
    } else {
        // The dollar signs are escaped for the shell, which would replace $$ inside double quotes
        // with its process id. The comparison casts to bytea to match the type of the line column.
        const std::string sql =
            "psql -q -v ON_ERROR_STOP=1 '" + connection +
            "' -c \"CREATE FUNCTION refuse() RETURNS trigger AS \\$\\$ BEGIN IF NEW.line = 'poison'::bytea THEN "
            "RAISE EXCEPTION 'refused'; END IF; RETURN NEW; END \\$\\$ LANGUAGE plpgsql; "
            "CREATE TRIGGER refuse BEFORE INSERT ON research_lines FOR EACH ROW EXECUTE FUNCTION refuse();\" > /dev/null";
        ASSERT_EQ(std::system(sql.c_str()), 0);
    }
    // The refused line stands in the middle: a line and a profile before it have to be undone, and
    // the Verify and the line after it must fail too, though each would succeed by itself.
    std::vector<Op> batch = {{Op::Kind::Line, "first", ""}, {Op::Kind::Profile, "u-2;age:40", "u-2"},
                             {Op::Kind::Line, "poison", ""}, {Op::Kind::Verify, "old;line", ""},
                             {Op::Kind::Line, "last", ""}};
    const auto failed = store->ApplyBatch(batch); // logs the refusal
    ASSERT_EQ(failed.size(), batch.size());
    for (const auto& outcome : failed) EXPECT_EQ(outcome.result, R::Failed);
    // After an error PostgreSQL refuses further commands until the transaction is rolled back.
    // Several batches in a row show that the connection has really left that state.
    for (int round = 0; round < 3; ++round) {
        const auto outcomes = store->ApplyBatch({{Op::Kind::Line, "next " + std::to_string(round), ""},
                                                 {Op::Kind::Verify, "old;line", ""}});
        ASSERT_EQ(outcomes.size(), 2u);
        EXPECT_EQ(outcomes[0].result, R::Stored) << round;
        EXPECT_TRUE(outcomes[1].found) << round;
    }
    EXPECT_EQ(Lines(), (std::vector<std::string>{"old,line", "next 0", "next 1", "next 2"}));
    EXPECT_TRUE(Profiles().empty());
}

// The token the servers in these tests are started with; clients send it back as IdSetting.
constexpr const char* killToken = "0123456789abcdef0123456789abcdef:89abcdef";

// The server, in a child process that the test kills.
[[noreturn]] void ServeInChild(Backend backend, const std::filesystem::path& dir, const std::string& connection, int out) {
    // The child opens a store of its own, as a connection must not be shared across a fork.
    // Failures leave through _exit, which skips the exit handlers and static destructors inherited
    // from the test process; the pipe then closes without a port and the parent's read comes up
    // short.
    std::unique_ptr<ResearchStore> store;
    if (backend == Backend::Postgres) {
        auto s = std::make_unique<PostgresResearchStore>();
        if (!s->Open(connection)) _exit(3);
        store = std::move(s);
    } else {
        auto s = std::make_unique<SqliteResearchStore>();
        if (!s->Open(dir / SqliteResearchStore::fileName)) _exit(3);
        store = std::move(s);
    }
    GroupCommitter::Options batching;
    // SQLite lets one connection write at a time, so one committer is enough there; PostgreSQL
    // gets four to have commits overlap when the kill comes.
    batching.committers = backend == Backend::Postgres ? 4 : 1;
    GroupCommitter committer(*store, batching);
    ResearchProtocol protocol(committer, killToken, "", 65536);
    ResearchServer server(protocol, 4);
    // Port 0 lets the system pick a free one, which is then sent to the parent.
    if (!server.Start("127.0.0.1", 0)) _exit(4);
    const int port = server.Port();
    // Sent only after Start has succeeded, so a parent that has read the port can connect at once.
    if (write(out, &port, sizeof port) != sizeof port) _exit(5);
    // Keeps the server objects alive until the signal comes. They are never destroyed, so no
    // orderly shutdown helps the store.
    for (;;) pause();
}

TEST_P(ServerStore, AServerKilledDuringGroupCommitsKeepsEveryAcknowledgedLineOnce) {
    // Set before the fork, so the children inherit it; put back at the end of the test.
    engine::Log::minimumLevel = engine::Log::Level::Warning;
    // Forked below: no store of this process may be running threads then
    // (one could hold a lock the child's store needs).
    store.reset();
    // The two sets bound what may be stored: every acknowledged line has to be there, and nothing
    // that was not sent. A line sent but never answered may be either. Both are shared by the
    // client threads under lock.
    std::set<std::string> acknowledged;
    std::set<std::string> sent;
    std::mutex lock;
    // All rounds use the same folder or cluster, so from the second on the server opens a store
    // whose last owner was killed.
    for (int round = 0; round < 3; ++round) {
        int pipeEnds[2];
        ASSERT_EQ(pipe(pipeEnds), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        // ServeInChild does not return, so the child never goes on into the rest of the test.
        if (child == 0) {
            close(pipeEnds[0]);
            ServeInChild(GetParam(), dir, connection, pipeEnds[1]);
        }
        // Without this the parent would hold the pipe open itself, and its read would block
        // forever if the child died before sending a port.
        close(pipeEnds[1]);
        int port = 0;
        ASSERT_EQ(read(pipeEnds[0], &port, sizeof port), static_cast<ssize_t>(sizeof port));
        close(pipeEnds[0]);

        std::atomic<bool> killed = false;
        std::vector<std::thread> clients;
        for (int c = 0; c < 16; ++c)
            clients.emplace_back([&, c] {
                research_testing::LoopbackClient client(port);
                for (int i = 0; !killed; ++i) {
                    // Round, client and counter make each line unique, for example "r0 c3 n7", so
                    // a second copy in the store can only come from the server side.
                    const std::string line = "r" + std::to_string(round) + " c" + std::to_string(c) + " n" + std::to_string(i);
                    {
                        std::lock_guard guard(lock);
                        // Noted before the request goes out. A server killed between commit and
                        // answer leaves a stored line, and this thread then returns without
                        // another chance to record it.
                        sent.insert(line);
                    }
                    const auto answer = client.PostForm(ResearchServer::scriptPath,
                                                        "FunctionName=2&Data=" + line + "&IdSetting=" + killToken);
                    if (!answer) return; // the server is gone
                    if (answer->status == 200) {
                        std::lock_guard guard(lock);
                        acknowledged.insert(line);
                    }
                }
            });
        // Kills after 300, 400 and 500 ms, to hit the commits at different moments.
        std::this_thread::sleep_for(std::chrono::milliseconds(300 + 100 * round));
        // SIGKILL cannot be caught, so nothing is flushed or closed. The flag is set only
        // afterwards, so the clients are still sending when the server dies.
        kill(child, SIGKILL);
        killed = true;
        int status = 0;
        // Once the child is reaped its file locks and connections are closed, so the next round,
        // or Reopen, does not meet a server that is still going.
        waitpid(child, &status, 0);
        for (auto& t : clients) t.join();
    }
    Reopen();
    const auto lines = Lines();
    // A multiset, so that a line stored twice counts as 2 and not as present.
    std::multiset<std::string> stored(lines.begin(), lines.end());
    // With no acknowledged line the loop below would pass without checking anything.
    ASSERT_FALSE(acknowledged.empty());
    for (const auto& line : acknowledged) EXPECT_EQ(stored.count(line), 1u) << line;
    for (const auto& line : stored) EXPECT_EQ(sent.count(line), 1u) << "stored but never sent: " << line;
    // Extends the check for duplicates to lines that were stored but never acknowledged.
    EXPECT_EQ(std::set<std::string>(lines.begin(), lines.end()).size(), lines.size());
    engine::Log::minimumLevel = engine::Log::Level::Info;
}

// Both threads race to create the schema in a file that does not exist yet. The race falls out
// differently each time, hence several rounds, each in a new folder.
TEST(ServerStoreStart, TwoServersOpeningOneNewFileAtOnceBothStart) {
    for (int round = 0; round < 8; ++round) {
        const auto dir = MakeTempDir();
        ASSERT_FALSE(dir.empty());
        const auto file = dir / SqliteResearchStore::fileName;
        SqliteResearchStore a, b;
        std::atomic<int> ready = 0;
        bool okA = false, okB = false;
        // Each thread counts itself in and spins until the other has too, so the two Open calls
        // start as close together as possible. The results are read only after the joins.
        auto open = [&](SqliteResearchStore& s, bool& ok) {
            ++ready;
            while (ready < 2) {
            }
            ok = s.Open(file);
        };
        std::thread ta(open, std::ref(a), std::ref(okA));
        std::thread tb(open, std::ref(b), std::ref(okB));
        ta.join();
        tb.join();
        EXPECT_TRUE(okA) << round;
        EXPECT_TRUE(okB) << round;
        EXPECT_EQ(a.StoreLine("from a"), ResearchStore::Result::Stored);
        // The second store has to recognise a line written by the first, which shows that both use
        // the same file and that duplicates are not judged from one store's memory.
        EXPECT_EQ(b.StoreLine("from a"), ResearchStore::Result::Duplicate);
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
}

} // namespace

namespace {

// The store held by another client (a SQLite write lock; a PostgreSQL table
// lock taken through psql) while the server runs: its waiters get 503 at the
// deadline, a wrong token its 403 at once, and the store serves again after.
TEST_P(ServerStore, AStalledStoreAnswers503ToItsWaitersAnd403AtOnce) {
    // The deadline lies well above the 100 ms pause before the waiter is checked and well below
    // the 5 seconds psql holds its lock, so the 503 has to come while the store is still blocked.
    GroupCommitter::Options batching;
    batching.deadline = std::chrono::milliseconds(1500);
    batching.committers = GetParam() == Backend::Postgres ? 2 : 1;
    GroupCommitter committer(*store, batching);
    ResearchProtocol protocol(committer, killToken, "", 65536);
    ResearchServer server(protocol, 2);
    ASSERT_TRUE(server.Start("127.0.0.1", 0));
    // Makes a new connection for each call, since the waiter thread and the test thread use it at
    // the same time. Returns 0 when no answer came.
    auto post = [&](const std::string& line, const std::string& id) {
        research_testing::LoopbackClient c(server.Port());
        const auto a = c.PostForm(ResearchServer::scriptPath, "FunctionName=2&Data=" + line + "&IdSetting=" + id);
        return a ? a->status : 0;
    };
    // Shows that the server works before the lock is taken, and puts a known first line in the
    // store.
    ASSERT_EQ(post("before", killToken), 200);

    // Only one of these two gets set, depending on the backend; the release steps below test
    // which.
    std::unique_ptr<research_testing::SqliteLock> sqliteLock;
    pid_t psql = -1;
    if (GetParam() == Backend::Sqlite) {
        sqliteLock = std::make_unique<research_testing::SqliteLock>(dir / SqliteResearchStore::fileName);
        ASSERT_TRUE(sqliteLock->Held());
    } else {
        // Server threads are already running, so the child does nothing but exec. It reaches
        // _exit(127) only if psql could not be started.
        psql = fork();
        ASSERT_GE(psql, 0);
        if (psql == 0) {
            execlp("psql", "psql", "-q", "-o", "/dev/null", connection.c_str(), "-c",
                   "BEGIN; LOCK TABLE research_lines IN ACCESS EXCLUSIVE MODE; SELECT pg_sleep(5); COMMIT;", nullptr);
            _exit(127);
        }
        // Until the lock is taken.
        const std::string ask = "psql -tA '" + connection +
                                "' -c \"SELECT count(*) FROM pg_locks WHERE relation = 'research_lines'::regclass AND granted "
                                "AND mode = 'AccessExclusiveLock'\" 2>/dev/null";
        // Asks up to 100 times, 100 ms apart. The query counts granted exclusive locks on the
        // table, so an answer starting with '1' means that psql holds it.
        bool locked = false;
        for (int attempt = 0; attempt < 100 && !locked; ++attempt) {
            if (FILE* p = popen(ask.c_str(), "r")) {
                char answer[16] = {};
                locked = std::fgets(answer, sizeof answer, p) && answer[0] == '1';
                pclose(p);
            }
            if (!locked) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        ASSERT_TRUE(locked) << "psql did not take the lock";
    }
    // 0 stands for no answer yet, which the check below relies on.
    std::atomic<int> waiterStatus = 0;
    std::thread waiter([&] { waiterStatus = post("while stalled", killToken); });
    // Gives the waiter time to get its line to the blocked store before the wrong token is tried.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(post("intruder", "wrong"), 403) << "answered while the store is stalled";
    EXPECT_EQ(waiterStatus, 0) << "the waiter is still waiting";
    waiter.join();
    EXPECT_EQ(waiterStatus, 503);
    // Released only after the waiter has its 503, so the answer came from the deadline and not
    // from the store coming free.
    if (sqliteLock) sqliteLock->Release();
    // psql ends by itself when its sleep is over. Exit status 0 means that its transaction ran to
    // COMMIT, so the lock was held for the whole time.
    if (psql > 0) {
        int status = 0;
        waitpid(psql, &status, 0);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "psql did not hold the lock";
    }
    EXPECT_EQ(post("after", killToken), 200);
    server.Stop();
    // The stalled waiter's batch may still commit once the lock goes (a 503
    // tells the client to send again; the digest keeps the retry single), and
    // on PostgreSQL it can land after "after" from the other committer.
    const auto lines = Lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), "before");
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "after"), 1);
    EXPECT_LE(std::count(lines.begin(), lines.end(), "while stalled"), 1);
    // A request turned away with 403 must leave nothing in the store, even once the lock is gone.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "intruder"), 0);
}

} // namespace
