// The altuvo executable against a real research server in this process on
// 127.0.0.1: every way out of a run (the quit request a window's close
// button makes, the back key on the welcome screen, SIGTERM, SIGINT) logs
// END and delivers it before the process ends; reset-progress keeps the
// backlog; a --scene that does not exist fails on stderr.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/server/ResearchProtocol.h"
#include "app/server/ResearchServer.h"
#include "app/server/SqliteResearchStore.h"
#include "engine/prefs/Prefs.h"

// Handed to posix_spawn, so the started program inherits the server address and token that SetUp
// puts into the environment.
extern char** environ;

namespace {

namespace fs = std::filesystem;
// Used on both sides: the server's protocol is built with it, and the program gets it through its
// environment.
constexpr const char* kToken = "0123456789abcdef0123456789abcdef:89abcdef";

// Gives each test its own folder, store and running server. The protocol is built on the store and
// the server on the protocol, so the members are declared in that order and destroyed in reverse.
class WaysOut : public ::testing::Test {
protected:
    fs::path dir;
    SqliteResearchStore store;
    std::unique_ptr<ResearchProtocol> protocol;
    std::unique_ptr<ResearchServer> server;

    void SetUp() override {
        // mkdtemp replaces the X's in place, so it needs a writable string, which afterwards holds
        // the real path.
        std::string tmpl = (fs::temp_directory_path() / "altuvo-ways-out-XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir = tmpl;
        fs::create_directories(dir / "server");
        ASSERT_TRUE(store.Open(dir / "server" / SqliteResearchStore::fileName));
        protocol = std::make_unique<ResearchProtocol>(store, kToken, "499930;qdvbajzjimx", 65536);
        server = std::make_unique<ResearchServer>(*protocol);
        // Port 0 lets the system pick a free port, so Port() is read only after Start. The
        // environment must be set before a test spawns the program, which gets its copy at that
        // moment.
        ASSERT_TRUE(server->Start("127.0.0.1", 0));
        setenv("ALTUVO_RESEARCH_URL", ("http://127.0.0.1:" + std::to_string(server->Port())).c_str(), 1);
        setenv("ALTUVO_RESEARCH_TOKEN", kToken, 1);
    }
    void TearDown() override {
        // TearDown also runs when an assertion ended SetUp early, and then there may be no server
        // yet.
        if (server) server->Stop();
        unsetenv("ALTUVO_RESEARCH_URL");
        unsetenv("ALTUVO_RESEARCH_TOKEN");
        fs::remove_all(dir);
    }

    // A data folder whose player has accepted the terms.
    fs::path AcceptedDataDir(const std::string& name) {
        const fs::path data = dir / name;
        fs::create_directories(data);
        EXPECT_TRUE(engine::Prefs::Open(data / "prefs.sqlite"));
        engine::Prefs::SetInt("TermsAccepted", 1);
        EXPECT_TRUE(engine::Prefs::Save());
        // Closed before the path is returned, so the spawned program opens the file with the
        // accepted terms already saved and this process no longer holding it.
        engine::Prefs::Close();
        return data;
    }

    // Starts the program without a shell, so paths need no quoting. posix_spawn wants writable
    // char pointers and a null at the end of the list; the local copies provide the pointers and
    // live until the call returns. Gives -1 when the start fails.
    static pid_t Spawn(const std::vector<std::string>& args) {
        std::vector<char*> argv;
        std::string binary = ALTUVO_APP_BINARY;
        argv.push_back(binary.data());
        std::vector<std::string> copy = args;
        for (auto& a : copy) argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_t pid = -1;
        if (posix_spawn(&pid, binary.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return -1;
        return pid;
    }
    // Blocks until the process ends. Death by a signal gives 128 plus its number, as in a shell:
    // SIGTERM, number 15, gives 143, so it cannot be mistaken for a normal exit with status 0.
    static int Wait(pid_t pid) {
        int status = 0;
        if (waitpid(pid, &status, 0) != pid) return -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    // Counts the stored lines that contain the text, each once however often it occurs there. An
    // empty text matches every line and so gives the total.
    int Lines(const std::string& part) {
        int n = 0;
        EXPECT_TRUE(store.ForEachLine([&](const std::string& line) { n += line.find(part) != std::string::npos; }));
        return n;
    }
};

TEST_F(WaysOut, EveryWayOutDeliversEndBeforeTheProcessEnds) {
    struct Case {
        const char* what;
        const char* script;   // "" for a run ended by a signal
        int signal;
    } cases[] = {
        {"the quit request of the window's close button", "at 3.5 quit\n", 0},
        {"the back key on the welcome screen", "at 3.5 key escape\n", 0},
        {"SIGTERM", "", SIGTERM},
        {"SIGINT", "", SIGINT},
    };
    int run = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one store, so each compares with the count from before its own run.
        const int endsBefore = Lines(",type:END,time:");
        const fs::path data = AcceptedDataDir("data-" + std::to_string(run++));
        std::vector<std::string> args = {"--headless", "--data-dir", data.string()};
        if (*c.script) {
            // The temporary stream is closed at the end of this statement, so the script is
            // complete on disk before the program starts.
            std::ofstream(data / "run.script") << c.script;
            args.insert(args.end(), {"--script", (data / "run.script").string(), "--seconds", "30"});
        } else {
            // Far longer than the test waits, so the signal is what ends this run.
            args.insert(args.end(), {"--seconds", "100000000"});
        }
        const pid_t pid = Spawn(args);
        ASSERT_GT(pid, 0);
        if (c.signal) {
            // Once the run's START has reached the server, the signal ends it.
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
            // run was already raised for this case, and each earlier run left one START. For
            // SIGTERM, the third case, run is 3, so two lines are old and the loop waits for a
            // third.
            const int startsBefore = run - 1;
            while (Lines(",type:START,") <= startsBefore && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            kill(pid, c.signal);
        }
        // Wait comes first: once the process is gone it can deliver nothing more, so the count
        // that follows shows what arrived before its end.
        EXPECT_EQ(Wait(pid), 0);
        EXPECT_EQ(Lines(",type:END,time:"), endsBefore + 1) << "END did not reach the server before the run ended";
    }
}

TEST_F(WaysOut, NothingIsSentBeforeTheTermsAreAcceptedAndTheRunStillEnds) {
    const fs::path data = dir / "new-player";
    std::ofstream(dir / "quit.script") << "at 3.5 quit\n";
    // This data folder is new and has no TermsAccepted entry, unlike those from AcceptedDataDir.
    const pid_t pid = Spawn({"--headless", "--data-dir", data.string(), "--script", (dir / "quit.script").string()});
    ASSERT_GT(pid, 0);
    EXPECT_EQ(Wait(pid), 0);
    EXPECT_EQ(Lines(""), 0) << "a line left before the terms were accepted";

    // The lines wait in the backlog: START and END of that run.
    ASSERT_TRUE(engine::Prefs::Open(data / "prefs.sqlite"));
    // upIndex is where the next line goes and downIndex the oldest one still waiting, so their
    // difference is the length of the backlog.
    EXPECT_EQ(engine::Prefs::GetInt("upIndex", 0) - engine::Prefs::GetInt("downIndex", 0), 2);
    engine::Prefs::Close();
}

TEST_F(WaysOut, ResetProgressForgetsTheAnswersAndKeepsTheBacklog) {
    const fs::path data = AcceptedDataDir("player");
    ASSERT_TRUE(engine::Prefs::Open(data / "prefs.sqlite"));
    engine::Prefs::SetInt("Gender", 2);
    engine::Prefs::SetInt("Flight", 7);
    engine::Prefs::SetInt("LevelSolved", 2);
    // One waiting line, at index 3: downIndex 3 and upIndex 4 leave 4 - 3 = 1. Losing either index
    // or the entry would lose the line, so all three are checked after the reset.
    engine::Prefs::SetString("BackLog_3", "a line not yet taken");
    engine::Prefs::SetInt("downIndex", 3);
    engine::Prefs::SetInt("upIndex", 4);
    ASSERT_TRUE(engine::Prefs::Save());
    engine::Prefs::Close();

    const pid_t pid = Spawn({"--data-dir", data.string(), "reset-progress"});
    ASSERT_GT(pid, 0);
    EXPECT_EQ(Wait(pid), 0);

    // Opened again after the program has ended, so the checks read what it left in the file.
    ASSERT_TRUE(engine::Prefs::Open(data / "prefs.sqlite"));
    for (const char* gone : {"Gender", "Flight", "LevelSolved"}) EXPECT_FALSE(engine::Prefs::HasKey(gone)) << gone;
    EXPECT_EQ(engine::Prefs::GetString("BackLog_3"), "a line not yet taken");
    EXPECT_EQ(engine::Prefs::GetInt("downIndex", 0), 3);
    EXPECT_EQ(engine::Prefs::GetInt("upIndex", 0), 4);
    EXPECT_EQ(engine::Prefs::GetInt("TermsAccepted", 0), 1);
    engine::Prefs::Close();
}

TEST_F(WaysOut, AMissingSceneEndsTheRunWithTheErrorOnStderr) {
    const fs::path data = dir / "scene";
    // The order of the redirections matters: stderr goes to the pipe first, and only then is
    // stdout sent to /dev/null. The other way round both would be dropped.
    const std::string cmd = std::string(ALTUVO_APP_BINARY) + " --headless --frames 3 --data-dir '" + data.string() +
                            "' --scene NoSuchScene 2>&1 >/dev/null";
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string err;
    char buffer[512];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, p)) err.append(buffer, n);
    const int status = pclose(p);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_NE(WEXITSTATUS(status), 0);
    EXPECT_NE(err.find("--scene NoSuchScene"), std::string::npos) << err;
}

} // namespace
