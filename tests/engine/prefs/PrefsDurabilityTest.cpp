/*
 * Checks what the store does with its file when the process dies or the file cannot be used as it
 * is. Each test prepares a file on disk, by a killed child process, raw bytes or plain SQL, then
 * opens it through Prefs and looks at the values, the captured log lines and the files set aside
 * in the test folder. Prefs is called through static functions, so the tests share one store and
 * rely on the fixture to close it between them.
 */
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>

#include "PrefsFixture.h"

using engine::Prefs;
namespace fs = std::filesystem;

namespace {

// "prefs.sqlite.corrupt-<digits>" or "...-<digits>-<digits>", not the WAL companions.
std::vector<fs::path> AsideFiles(const fs::path& dir) {
    // A hyphen is allowed after the first digit but not at the end: "corrupt-17-2" counts, while
    // "corrupt-17-wal" fails on its letters and "corrupt-17-" on its last character.
    const std::string prefix = "prefs.sqlite.corrupt-";
    std::vector<fs::path> out;
    for (const auto& entry : fs::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        // rfind with position 0 can only match at the start, so this is a prefix test.
        if (name.rfind(prefix, 0) != 0) continue;
        const std::string rest = name.substr(prefix.size());
        if (!rest.empty() && std::isdigit(static_cast<unsigned char>(rest.front())) &&
            rest.find_first_not_of("0123456789-") == std::string::npos && rest.back() != '-')
            out.push_back(entry.path());
    }
    return out;
}

void WriteBytes(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

std::string Garbage(std::size_t size) {
    std::string bytes(size, '\0');
    // A fixed non-zero seed gives the same bytes on every run, so a failure can be repeated. Zero
    // would stay zero through the shifts and fill the string with NULs.
    std::uint32_t x = 2463534242u;
    for (auto& b : bytes) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        b = static_cast<char>(x & 0xFF);
    }
    return bytes;
}

} // namespace

// What was saved, and what was committed, is on disk the moment the call
// returns: killing the process right after loses neither.
TEST_F(PrefsTest, SavedAndCommittedValuesSurviveSigkill) {
    // The fork comes before the parent opens the store, because an SQLite connection must not be
    // carried across a fork.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child leaves through _exit, which skips the exit handlers and stdio buffers copied
        // from the test runner. The codes 10 to 13 tell which step failed, and the parent prints
        // them.
        if (!Prefs::Open(file)) ::_exit(10);
        Prefs::SetString("saved", "yes");
        Prefs::SetFloat("saved float", 0.25f);
        if (!Prefs::Save()) ::_exit(11);
        if (!Prefs::Commit({{"BackLog_0", std::string("committed line")}, {"upIndex", 1}})) ::_exit(12);
        ::raise(SIGKILL);
        ::_exit(13);
    }
    int status = 0;
    // Waiting first makes sure the child is gone before the parent opens the same file.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "child exited with " << WEXITSTATUS(status);
    ASSERT_EQ(WTERMSIG(status), SIGKILL);

    ASSERT_TRUE(Prefs::Open(file));
    EXPECT_EQ(Prefs::GetString("saved"), "yes");
    EXPECT_FLOAT_EQ(Prefs::GetFloat("saved float"), 0.25f);
    EXPECT_EQ(Prefs::GetString("BackLog_0"), "committed line");
    EXPECT_EQ(Prefs::GetInt("upIndex"), 1);
    // The child logged into its own copy of logLines, so this covers only the parent's Open, which
    // must find nothing to complain about.
    EXPECT_TRUE(logLines.empty());
}

TEST_F(PrefsTest, DamagedFileIsMovedAsideAndAFreshStoreStarts) {
    struct Case {
        const char* name;
        std::string bytes;
    };
    // The header string is built with an explicit length of 16, since its last byte is a NUL at
    // which a plain C string would end.
    const Case cases[] = {
        {"short text", "this is not a database"},
        {"a page of garbage", Garbage(4096)},
        {"database header then garbage", std::string("SQLite format 3\0", 16) + Garbage(8192)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // AsideFiles returns a finished list, so removing files here does not disturb a directory
        // walk. Without the removal the count of one below would fail from the second case on.
        for (const auto& old : AsideFiles(dir)) fs::remove(old);
        WriteBytes(file, c.bytes);
        logLines.clear();

        ASSERT_TRUE(Prefs::Open(file));
        ASSERT_EQ(logLines.size(), 1u);
        EXPECT_EQ(logLines[0].first, engine::Log::Level::Error);
        EXPECT_NE(logLines[0].second.find(file.string()), std::string::npos) << logLines[0].second;
        EXPECT_EQ(logLines[0].second.find("()"), std::string::npos) << logLines[0].second;   // says why

        const auto aside = AsideFiles(dir);
        ASSERT_EQ(aside.size(), 1u);
        // The damaged file must survive byte for byte, not just leave a file with the right name.
        EXPECT_EQ(ReadAll(aside[0]), c.bytes);

        EXPECT_TRUE(Prefs::List().empty());
        Prefs::SetString("fresh", "works");
        ASSERT_TRUE(Prefs::Save());
        Reopen();
        EXPECT_EQ(Prefs::GetString("fresh"), "works");
        // Still the one line from the first Open: reopening the fresh store logs nothing more.
        EXPECT_EQ(logLines.size(), 1u);
        // The next round overwrites the file directly, so the store must have let go of it.
        Prefs::Close();
    }
}

TEST_F(PrefsTest, SecondDamageDoesNotOverwriteTheFirstEvidence) {
    // The two opens follow each other closely, so the names given to the moved files must differ
    // even when almost no time lies between them.
    WriteBytes(file, "first garbage");
    ASSERT_TRUE(Prefs::Open(file));
    Prefs::Close();
    WriteBytes(file, "second garbage");
    ASSERT_TRUE(Prefs::Open(file));

    std::vector<std::string> contents;
    for (const auto& aside : AsideFiles(dir)) contents.push_back(ReadAll(aside));
    // A directory walk has no defined order, so the contents are sorted before comparing.
    std::sort(contents.begin(), contents.end());
    EXPECT_EQ(contents, (std::vector<std::string>{"first garbage", "second garbage"}));
}

TEST_F(PrefsTest, ForeignDatabaseIsMovedAsideNotChanged) {
    // This is a sound SQLite database whose kv table lacks the key and value columns, so the
    // mismatch shows in the table layout and not in the bytes of the file.
    RawExecute("CREATE TABLE kv(name TEXT, other BLOB); INSERT INTO kv VALUES('someone', 'else');");
    ASSERT_TRUE(Prefs::Open(file));
    EXPECT_EQ(LinesAt(engine::Log::Level::Error), 1u);
    ASSERT_EQ(AsideFiles(dir).size(), 1u);
    Prefs::SetInt("k", 1);
    EXPECT_TRUE(Prefs::Save());
}

TEST_F(PrefsTest, UnreadableRowsAreSkippedWithOneLineAndKept) {
    // Type 1 holds an int and type 0 a string. Of the bad rows, one has an unknown type, one holds
    // 5000000000, above the 32-bit maximum of 2147483647, and one holds a blob where text belongs.
    RawExecute("CREATE TABLE kv(key TEXT PRIMARY KEY, type INTEGER, value);"
               "INSERT INTO kv VALUES('good', 1, 5);"
               "INSERT INTO kv VALUES('unknown type', 9, 'x');"
               "INSERT INTO kv VALUES('int too large', 1, 5000000000);"
               "INSERT INTO kv VALUES('blob as string', 0, x'00ff');");
    ASSERT_TRUE(Prefs::Open(file));
    EXPECT_EQ(Prefs::GetInt("good"), 5);
    EXPECT_FALSE(Prefs::HasKey("unknown type"));
    EXPECT_FALSE(Prefs::HasKey("int too large"));
    EXPECT_FALSE(Prefs::HasKey("blob as string"));
    // Three bad rows share a single log line.
    EXPECT_EQ(logLines.size(), 1u);
    EXPECT_TRUE(AsideFiles(dir).empty());
    EXPECT_EQ(OnDisk("unknown type"), "x");   // left for a person to look at
}

// A path that cannot be opened is not damage: nothing is moved, and the
// store carries on in memory, saying honestly that nothing reaches the disk.
TEST_F(PrefsTest, UnopenablePathIsLeftAloneAndMemoryOnlyIsHonest) {
    fs::create_directories(file);   // a folder where the file should be
    EXPECT_FALSE(Prefs::Open(file));
    EXPECT_FALSE(Prefs::IsOpen());
    EXPECT_EQ(LinesAt(engine::Log::Level::Error), 1u);
    EXPECT_TRUE(fs::is_directory(file));
    EXPECT_TRUE(AsideFiles(dir).empty());

    Prefs::SetString("k", "v");
    EXPECT_EQ(Prefs::GetString("k"), "v");
    EXPECT_FALSE(Prefs::Save());
    // Unlike SetString, which works in memory alone, Commit takes effect only if it reaches the
    // disk, so "c" must not appear in memory either.
    EXPECT_FALSE(Prefs::Commit({{"c", 1}}));
    EXPECT_FALSE(Prefs::HasKey("c"));
}
