/*
 * Checks what Platform reports and does on a POSIX system: the language code, the system
 * description, the data folder with its installation id, and the opening of web and mail
 * addresses. Much of this depends on process-wide state such as environment variables, the log
 * sink and the chosen data folder, so the fixtures work in a fresh temporary folder. SetDataDir
 * also drops the cached id, which is how tests force the file to be read again. For addresses, a
 * script found through PATH stands in for the opener: OpenURL starts it, and later polls collect
 * its exit code and call back.
 */
#include "engine/platform/Platform.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Loop.h"
#include "engine/platform/UrlOpener.h"

using engine::Log;
using engine::Platform;
namespace fs = std::filesystem;

namespace {

// mkdtemp replaces the X characters in place, so it needs a writable buffer. EXPECT is used
// because ASSERT cannot appear in a function that returns a value; on failure the path is empty.
fs::path MakeTempDir() {
    std::string pattern = (fs::path(::testing::TempDir()) / "altuvo-platform-XXXXXX").string();
    const char* made = ::mkdtemp(pattern.data());
    EXPECT_NE(made, nullptr);
    return made ? fs::path(made) : fs::path();
}

// A file that does not exist reads as an empty string. RecordedLines relies on this while the
// opener has not written yet, and so does the os-release check.
std::string ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Null removes the variable, while "" sets it to an empty value. The locale table needs both
// cases.
void SetOrUnset(const char* name, const char* value) {
    if (value) ::setenv(name, value, 1);
    else ::unsetenv(name);
}

bool IsHexId(const std::string& id) {
    return id.size() == 32 && id.find_first_not_of("0123456789abcdef") == std::string::npos;
}

// Takes over the log sink for its lifetime and puts the earlier one back at the end. The sink
// holds a pointer to this object, so the object must stay in place until its destructor has run.
class LogCapture {
public:
    LogCapture() {
        previous = Log::SetSink([this](Log::Level level, std::string_view line) {
            lines.emplace_back(level, std::string(line));
        });
    }
    ~LogCapture() { Log::SetSink(previous); }
    std::vector<std::pair<Log::Level, std::string>> lines;

private:
    Log::Sink previous;
};

class PlatformDataTest : public ::testing::Test {
protected:
    // The data folder itself is not created here. Tests that plant an id file must create it
    // first, and the others see it made on demand.
    void SetUp() override {
        root = MakeTempDir();
        Platform::SetDataDir(root / "data");
    }
    void TearDown() override {
        Platform::SetDataDir({});
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }
    fs::path IdFile() const { return root / "data" / "installation-id"; }
    fs::path root;
};

} // namespace

TEST(PlatformLanguage, FollowsTheFirstSetLocaleVariable) {
    struct Case {
        const char* all;
        const char* messages;
        const char* lang;
        const char* expected;
    };
    // The expected value is the language part in lower case: "IT_it" gives "it", and "sr_RS@latin"
    // gives "sr". Names without a language, such as "C" or "POSIX", give an empty string, as do
    // digits and a single letter.
    const Case cases[] = {
        {nullptr, nullptr, "it_IT.UTF-8", "it"},
        {nullptr, nullptr, "en_US", "en"},
        {nullptr, nullptr, "de", "de"},
        {nullptr, nullptr, "IT_it", "it"},
        {nullptr, nullptr, "sr_RS@latin", "sr"},
        {nullptr, nullptr, "C", ""},
        {nullptr, nullptr, "POSIX", ""},
        {nullptr, nullptr, "C.UTF-8", ""},
        {nullptr, nullptr, nullptr, ""},
        {nullptr, nullptr, "1234", ""},
        {nullptr, nullptr, "x_Y", ""},
        {"it_IT.UTF-8", nullptr, "en_US.UTF-8", "it"},   // LC_ALL wins over LANG
        {"C", nullptr, "it_IT.UTF-8", ""},                // even when it says C
        {"", nullptr, "it_IT.UTF-8", "it"},               // an empty one does not count
        {nullptr, "en_GB.UTF-8", "it_IT.UTF-8", "en"},    // LC_MESSAGES before LANG
        {"it_IT", "en_GB", "en_US", "it"},
    };
    // All three variables are set or removed for each row, so nothing carries over from the row
    // before or from the caller's environment.
    for (const auto& c : cases) {
        SetOrUnset("LC_ALL", c.all);
        SetOrUnset("LC_MESSAGES", c.messages);
        SetOrUnset("LANG", c.lang);
        EXPECT_EQ(Platform::LanguageCode(), c.expected)
            << "LC_ALL=" << (c.all ? c.all : "-") << " LC_MESSAGES=" << (c.messages ? c.messages : "-")
            << " LANG=" << (c.lang ? c.lang : "-");
    }
}

TEST(PlatformDevice, DescribesMachineAndSystem) {
    utsname system{};
    ASSERT_EQ(::uname(&system), 0);
    // rfind with position 0 can only match at the start, so a result of 0 means "begins with".
    EXPECT_EQ(Platform::DeviceModel().rfind(system.machine, 0), 0u);
    const std::string os = Platform::OperatingSystem();
    EXPECT_EQ(os.rfind(std::string(system.sysname) + " " + system.release, 0), 0u);

    const std::string release = ReadAll("/etc/os-release");
    const auto at = release.find("PRETTY_NAME=\"");
    if (at != std::string::npos) {
        // PRETTY_NAME=" is 13 characters long, so start is the first character of the value, which
        // runs to the next quote. A value of Example OS must show up as (Example OS) in the system
        // string.
        const auto start = at + 13;
        const std::string pretty = release.substr(start, release.find('"', start) - start);
        EXPECT_NE(os.find("(" + pretty + ")"), std::string::npos) << os;
    }
    EXPECT_FALSE(Platform::VersionString().empty());
    EXPECT_EQ(Platform::VersionString().find_first_not_of("0123456789."), std::string::npos);
}

TEST(PlatformApplication, QuitRequestsTheEndOfTheLoop) {
    // The flag is shared by the whole process. It is cleared first so the check proves that Quit
    // set it, and again afterwards so later tests do not see a pending quit.
    engine::Loop::quitRequested = false;
    Platform::Quit();
    EXPECT_TRUE(engine::Loop::quitRequested);
    engine::Loop::quitRequested = false;
}

TEST_F(PlatformDataTest, DataDirIsCreatedOnFirstUse) {
    const fs::path nested = root / "a" / "b" / "c";
    Platform::SetDataDir(nested);
    // Choosing a folder touches nothing on disk; asking for it creates it, together with its
    // missing parents.
    EXPECT_FALSE(fs::exists(nested));
    EXPECT_EQ(Platform::DataDir(), nested);
    EXPECT_TRUE(fs::is_directory(nested));
}

TEST_F(PlatformDataTest, DefaultDataDirFollowsXdgThenHome) {
    Platform::SetDataDir({});
    ::setenv("XDG_DATA_HOME", (root / "xdg").c_str(), 1);
    EXPECT_EQ(Platform::DataDir(), root / "xdg" / "altuvo");
    EXPECT_TRUE(fs::is_directory(root / "xdg" / "altuvo"));

    // Cleared again so that nothing kept from the first lookup can answer the second.
    Platform::SetDataDir({});
    ::setenv("XDG_DATA_HOME", "relative/path", 1);   // not absolute: ignored
    ::setenv("HOME", (root / "home").c_str(), 1);
    EXPECT_EQ(Platform::DataDir(), root / "home" / ".local/share/altuvo");
    ::unsetenv("XDG_DATA_HOME");
}

TEST_F(PlatformDataTest, InstallationIdIsStableAcrossCallsAndProcesses) {
    const std::string id = Platform::InstallationId();
    EXPECT_TRUE(IsHexId(id)) << id;
    EXPECT_EQ(Platform::InstallationId(), id);
    EXPECT_EQ(ReadAll(IdFile()), id + "\n");

    Platform::SetDataDir(root / "data");   // forget the cached copy: read the file again
    EXPECT_EQ(Platform::InstallationId(), id);

    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(fds[0]);
        // The forked child inherits the parent's cached id. Dropping it makes the child read the
        // file, as a separate process would.
        Platform::SetDataDir(root / "data");
        const std::string seen = Platform::InstallationId();
        const ssize_t written = ::write(fds[1], seen.data(), seen.size());
        ::_exit(written == static_cast<ssize_t>(seen.size()) ? 0 : 1);
    }
    ::close(fds[1]);
    char buffer[64] = {};
    // The parent has closed its own write end, so if the child dies without writing, this returns
    // 0 instead of blocking. The id's 32 bytes are written at once and fit the buffer.
    const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
    ::close(fds[0]);
    int status = 0;
    // Reaping the child matters beyond this test: the opener tests expect the process to have no
    // children at all.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(std::string(buffer, n > 0 ? static_cast<std::size_t>(n) : 0), id);

    Platform::SetDataDir(root / "other");
    const std::string other = Platform::InstallationId();
    EXPECT_TRUE(IsHexId(other));
    EXPECT_NE(other, id);
}

// Blanks around a valid id are tolerated, and accepting it logs nothing.
TEST_F(PlatformDataTest, HandWrittenValidIdIsKept) {
    fs::create_directories(root / "data");
    std::ofstream(IdFile()) << "  0123456789abcdef0123456789abcdef \n";
    LogCapture log;
    EXPECT_EQ(Platform::InstallationId(), "0123456789abcdef0123456789abcdef");
    EXPECT_TRUE(log.lines.empty());
}

TEST_F(PlatformDataTest, EmptyOrDamagedIdFileIsReplaced) {
    // The last entry has a valid id as its first line, so it shows that the whole content is
    // judged and not just the first line.
    const char* contents[] = {
        "",
        "\n",
        "not an id",
        "0123456789ABCDEF0123456789ABCDEF",    // not the form this code writes
        "0123456789abcdef0123456789abcdef0",   // one digit too many
        "0123456789abcdef\n0123456789abcdef",
    };
    for (const char* content : contents) {
        SCOPED_TRACE(content);
        fs::create_directories(root / "data");
        std::ofstream(IdFile(), std::ios::trunc) << content;
        // Without this the id cached in the previous round would be returned and the damaged file
        // never looked at.
        Platform::SetDataDir(root / "data");
        LogCapture log;
        const std::string id = Platform::InstallationId();
        EXPECT_TRUE(IsHexId(id)) << id;
        EXPECT_EQ(ReadAll(IdFile()), id + "\n");
        EXPECT_EQ(log.lines.size(), 1u);
        // No temporary file is left beside it.
        std::size_t entries = 0;
        for ([[maybe_unused]] const auto& entry : fs::directory_iterator(root / "data")) ++entries;
        EXPECT_EQ(entries, 1u);
    }
}

TEST_F(PlatformDataTest, UnwritableFolderStillGivesAStableId) {
    std::ofstream(root / "plain-file") << "x";
    Platform::SetDataDir(root / "plain-file" / "data");   // cannot be created, not even by root
    LogCapture log;
    const std::string id = Platform::InstallationId();
    EXPECT_TRUE(IsHexId(id));
    // Nothing could be stored on disk, so the second call has to be answered from memory.
    EXPECT_EQ(Platform::InstallationId(), id);
    EXPECT_FALSE(log.lines.empty());
    // The failure may be logged, but the id itself must not appear in the log.
    for (const auto& [level, line] : log.lines) EXPECT_EQ(line.find(id), std::string::npos);
}

// A stand-in xdg-open on PATH records every call's arguments, so the real
// launch path (fork, exec, no shell) runs without opening anything.
class PlatformOpenTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = MakeTempDir();
        fs::create_directories(root / "bin");
        record = root / "opened.txt";
        const fs::path fake = root / "bin" / "xdg-open";
        // The script appends the argument count and the first argument, so a correct call leaves
        // "1|" followed by the address. An address split into several arguments would show a
        // higher count.
        std::ofstream(fake) << "#!/bin/sh\nprintf '%s|%s\\n' \"$#\" \"$1\" >> \"$ALTUVO_TEST_OPEN_RECORD\"\n";
        // A newly written file has no execute permission, and the opener could not be started
        // without it.
        fs::permissions(fake, fs::perms::owner_all);
        ::setenv("ALTUVO_TEST_OPEN_RECORD", record.c_str(), 1);
        // PATH is then replaced, not extended, so a real xdg-open cannot be found by accident.
        savedPath = std::getenv("PATH") ? std::getenv("PATH") : "";
        ::setenv("PATH", (root / "bin").c_str(), 1);
    }
    void TearDown() override {
        engine::UrlOpener::Forget();
        ::setenv("PATH", savedPath.c_str(), 1);
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }
    // The opener runs detached; wait (generously) until it has written.
    std::vector<std::string> RecordedLines(std::size_t atLeast) const {
        std::vector<std::string> lines;
        // Waits at most 1000 times 10 ms, about ten seconds. After that it returns whatever is
        // there, so the caller's comparison fails and shows the lines.
        for (int attempt = 0; attempt < 1000; ++attempt) {
            lines.clear();
            std::istringstream text(ReadAll(record));
            for (std::string line; std::getline(text, line);) lines.push_back(line);
            if (lines.size() >= atLeast) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return lines;
    }
    fs::path root;
    fs::path record;
    std::string savedPath;
};

TEST_F(PlatformOpenTest, RefusesAnythingButPlainWebAndMailAddresses) {
    // A semicolon or dollar sign alone is not the reason for refusal, as the accepted list below
    // contains both. These entries have blanks, quotes, backticks, line breaks or non-ASCII bytes,
    // another scheme, or nothing after the scheme; one has a path but no host.
    const char* refused[] = {
        "file:///etc/passwd",
        "; rm -rf ~",
        "https://example.org/; rm -rf ~",
        "$(rm -rf ~)",
        "`id`",
        "https://example.org/`id`",
        "https://example.org/\"quoted\"",
        "https://example.org/\nsecond line",
        "https://ex\xC3\xA4mple.org/",
        "javascript:alert(1)",
        "ftp://example.org/",
        "-https://example.org/",
        "",
        "http://",
        "https://",
        "http:///etc/passwd",
        "mailto:",
    };
    LogCapture log;
    for (const char* url : refused) EXPECT_FALSE(Platform::OpenURL(url)) << url;
    // Each refusal logs exactly one line.
    EXPECT_EQ(log.lines.size(), std::size(refused));

    // Only the accepted address below ever reaches the opener.
    ASSERT_TRUE(Platform::OpenURL("https://example.org/after"));
    EXPECT_EQ(RecordedLines(1), std::vector<std::string>{"1|https://example.org/after"});
}

TEST_F(PlatformOpenTest, OpensAcceptedUrlsAsOneArgumentAndLeavesNoChild) {
    const char* accepted[] = {
        "https://www.facebook.com/",
        "http://127.0.0.1:8787/a?b=1&c=2;d=$x",
        "mailto:feedback@example.org?subject=Altuvo%20feedback",
        "HTTPS://EXAMPLE.ORG",
    };
    std::vector<std::string> expected;
    for (const char* url : accepted) {
        ASSERT_TRUE(Platform::OpenURL(url)) << url;
        expected.push_back(std::string("1|") + url);
        // Waiting for each line before opening the next address keeps the order fixed, since
        // detached openers could otherwise write in any order.
        EXPECT_EQ(RecordedLines(expected.size()), expected);
        // Both helper processes are gone or belong to init: nothing to reap.
        int status = 0;
        // With WNOHANG, 0 would mean a child is still running and a positive value that one was
        // waiting to be reaped. Only -1 with ECHILD means there is no child.
        EXPECT_EQ(::waitpid(-1, &status, WNOHANG), -1);
        EXPECT_EQ(errno, ECHILD);
    }
}

TEST_F(PlatformOpenTest, MissingOpenerIsReportedAsFailure) {
    fs::create_directories(root / "empty");
    ::setenv("PATH", (root / "empty").c_str(), 1);
    LogCapture log;
    // The folder on PATH is empty, so there is nothing to execute. That failure is known before
    // OpenURL returns, unlike a bad exit code, which arrives through polling.
    EXPECT_FALSE(Platform::OpenURL("https://example.org/"));
    EXPECT_EQ(log.lines.size(), 1u);
    int status = 0;
    EXPECT_EQ(::waitpid(-1, &status, WNOHANG), -1);
}

namespace {

// Polls (generously) until every started opener has been reported on.
bool PollUntilSettled() {
    // Gives up after about ten seconds. The result then tells the caller whether any opener is
    // still pending.
    for (int attempt = 0; attempt < 1000 && engine::UrlOpener::Pending() > 0; ++attempt) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        Platform::PollOpenedUrls();
    }
    return engine::UrlOpener::Pending() == 0;
}

} // namespace

// An opener that starts but finds nothing to open the address with exits
// non-zero (xdg-open: 3 when no handler is configured); that failure comes
// back a few frames later, and only that one.
TEST_F(PlatformOpenTest, AnOpenerThatStartsButFailsIsReportedLater) {
    struct Case {
        const char* script;
        int expected;   // exit code reported; 0: no failure reported
    };
    // An exit code of 0 brings no callback. Death by a signal is reported the way shells do it, as
    // 128 plus the signal number, so signal 9 gives 137.
    const Case cases[] = {
        {"#!/bin/sh\nexit 3\n", 3},
        {"#!/bin/sh\nexit 0\n", 0},
        {"#!/bin/sh\nsleep 0.3\nexit 4\n", 4},
        {"#!/bin/sh\nkill -9 $$\n", 128 + 9},
    };
    for (const Case& c : cases) {
        const fs::path opener = root / "bin" / "xdg-open";
        std::ofstream(opener, std::ios::trunc) << c.script;
        fs::permissions(opener, fs::perms::owner_all);
        int reported = 0, calls = 0;
        LogCapture log;
        // The callback refers to local variables, so the opener has to be settled before they go
        // out of scope at the end of the round.
        ASSERT_TRUE(Platform::OpenURL("https://example.org/", [&](int code) {
            reported = code;
            ++calls;
        })) << c.script;
        EXPECT_EQ(calls, 0) << "nothing is known while the opener runs";
        ASSERT_TRUE(PollUntilSettled()) << c.script;
        EXPECT_EQ(calls, c.expected ? 1 : 0) << c.script;
        EXPECT_EQ(reported, c.expected) << c.script;
        Platform::PollOpenedUrls();
        EXPECT_EQ(calls, c.expected ? 1 : 0) << "reported once";
        int status = 0;
        EXPECT_EQ(::waitpid(-1, &status, WNOHANG), -1) << "no child of ours to reap";
    }
}

// The real xdg-open, started with a home and XDG folders that configure no
// handler and no desktop, cannot open the address and says so.
TEST_F(PlatformOpenTest, TheRealOpenerWithoutAHandlerIsReportedAsFailure) {
    const char* system[] = {"/usr/bin/xdg-open", "/bin/xdg-open"};
    std::string real;
    for (const char* p : system)
        if (::access(p, X_OK) == 0) real = p;
    if (real.empty()) GTEST_SKIP() << "xdg-open is not installed";
    // The recording script from SetUp has to go first, because create_symlink fails if the name is
    // taken.
    fs::remove(root / "bin" / "xdg-open");
    fs::create_symlink(real, root / "bin" / "xdg-open");
    const fs::path home = root / "home";
    fs::create_directories(home / "data");
    fs::create_directories(home / "config");
    // Keeps "was not set" apart from "was set but empty", so that the restore can unset the
    // former.
    struct Saved {
        const char* name;
        std::string value;
        bool had;
    };
    std::vector<Saved> saved;
    for (const char* name : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_DATA_DIRS", "XDG_CONFIG_DIRS",
                             "XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "DISPLAY", "WAYLAND_DISPLAY", "BROWSER",
                             "KDE_FULL_SESSION", "GNOME_DESKTOP_SESSION_ID"}) {
        const char* v = std::getenv(name);
        // The value is copied at once, because the pointer from getenv need not stay valid after
        // unsetenv.
        saved.push_back({name, v ? v : "", v != nullptr});
        ::unsetenv(name);
    }
    ::setenv("HOME", home.c_str(), 1);
    ::setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
    ::setenv("XDG_DATA_DIRS", (home / "data").c_str(), 1);
    ::setenv("XDG_CONFIG_DIRS", (home / "config").c_str(), 1);
    ::setenv("PATH", ((root / "bin").string() + ":/usr/bin:/bin").c_str(), 1);
    int reported = 0;
    const bool started = Platform::OpenURL("https://example.org/", [&](int code) { reported = code; });
    const bool settled = PollUntilSettled();
    // Restored before the assertions below, since a failing ASSERT leaves the function and would
    // skip this.
    for (const Saved& s : saved) {
        if (s.had) ::setenv(s.name, s.value.c_str(), 1);
        else ::unsetenv(s.name);
    }
    ASSERT_TRUE(started);
    ASSERT_TRUE(settled);
    // Any non-zero code will do. The variable starts at 0 and the callback runs only on failure,
    // so 0 means that no failure was reported.
    EXPECT_NE(reported, 0) << "xdg-open found a handler in an empty home";
}
