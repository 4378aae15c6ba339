// A writer killed in the middle of logging: every line it had stored is on
// disk, upIndex covers exactly the stored lines, and the next run appends
// after them without overwriting one.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <memory>
#include <string>

#include "ResearchFixture.h"
#include "engine/core/Loop.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/prefs/Prefs.h"
#include "profile/ResearchBacklog.h"

namespace fs = std::filesystem;
using engine::Prefs;
using LogType = ProfileManager::LogType;

namespace {

class ResearchKill : public ResearchFixture {
protected:
    // Runs in the child: logs numbered CRASH lines for ever, reporting each
    // one once SaveLog has returned.
    [[noreturn]] void LogUntilKilled(int report) {
        if (!Prefs::Open(dir / "prefs.sqlite")) ::_exit(3);
        ProfileManager* pm = Create();
        Frames(1);
        for (std::int32_t i = 0; i < 1000000; ++i) {
            pm->SaveLog(LogType::CRASH, "n:" + std::to_string(i));
            if (::write(report, &i, sizeof i) != sizeof i) ::_exit(4);
        }
        ::_exit(5);
    }
};

} // namespace

TEST_F(ResearchKill, AKilledWriterLosesNoStoredLineAndLeavesAConsistentBound) {
    for (const std::int32_t reported : {1, 40, 200}) {
        SCOPED_TRACE(reported);
        Prefs::Close();
        for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(dir / (std::string("prefs.sqlite") + suffix));

        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(fds[0]);
            LogUntilKilled(fds[1]);
        }
        ::close(fds[1]);
        std::int32_t last = -1;
        while (last + 1 < reported && ::read(fds[0], &last, sizeof last) == sizeof last) {
        }
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ::close(fds[0]);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer ended on its own, status " << status;
        ASSERT_EQ(last + 1, reported);

        ASSERT_TRUE(Prefs::Open(dir / "prefs.sqlite"));
        const std::int32_t up = Prefs::GetInt("upIndex", -1);
        ASSERT_GE(up, reported + 1) << "a line reported as stored is gone";
        EXPECT_NE(Prefs::GetString("BackLog_0").find(",type:START,"), std::string::npos);
        for (std::int32_t n = 1; n < up; ++n) {
            const std::string line = Prefs::GetString(ResearchBacklog::LineKey(n));
            const std::string tail = ",n:" + std::to_string(n - 1);
            ASSERT_GE(line.size(), tail.size()) << n;
            EXPECT_EQ(line.substr(line.size() - tail.size()), tail) << n;
        }
        // Nothing at or above the bound, where the next append would land.
        for (const auto& [key, value] : Prefs::List()) {
            if (key.rfind("BackLog_", 0) != 0) continue;
            EXPECT_LT(std::stoi(key.substr(8)), up) << key;
        }

        // The next run appends after the last stored line.
        ResetProfileState();
        const std::string lastLine = Prefs::GetString(ResearchBacklog::LineKey(up - 1));
        Create();
        Frames(1);
        EXPECT_EQ(Prefs::GetString(ResearchBacklog::LineKey(up - 1)), lastLine);
        EXPECT_NE(Prefs::GetString(ResearchBacklog::LineKey(up)).find(",type:START,"), std::string::npos);
        EXPECT_EQ(Prefs::GetInt("upIndex", -1), up + 1);
        engine::Loop::Shutdown();
        engine::SceneManager::SetActive(std::make_unique<engine::Scene>("Test"));
    }
}
