// The research log on the device: sessions, the running number, the backlog
// in the store, pause and resume, the end of a run, a store that refuses
// writes, and numbers under a comma locale. Offline throughout: nothing here
// needs a server.
#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ResearchFixture.h"
#include "engine/core/Log.h"
#include "engine/core/Loop.h"
#include "engine/input/Input.h"
#include "engine/platform/Platform.h"
#include "engine/prefs/Prefs.h"
#include "game/GameManager.h"
#include "profile/ResearchBacklog.h"
#include "profile/ResearchRecord.h"

namespace fs = std::filesystem;
using engine::Prefs;
using LogType = ProfileManager::LogType;

namespace {

class ResearchLog : public ResearchFixture {
protected:
    // The object on its first frame, with the fixed user and morning.
    ProfileManager* StartSession(int firstNumber = 0) {
        ProfileManager::fixedLocalTime = MorningOfFifthMarch();
        ProfileManager::univoqueIndex = firstNumber;
        ProfileManager* pm = Create();
        ProfileManager::userID = "[MA]TESTDEVICE";
        Frames(1, 0.25f);
        return pm;
    }
};

const std::string kHead = "[MA]TESTDEVICE;[05/03/2026][09:07:41]";

} // namespace

TEST_F(ResearchLog, FirstFrameOpensTheSessionWithTheDigestOfItsOwnLine) {
    StartSession(7);
    EXPECT_EQ(ProfileManager::sessionId, "e56db99fa1a5b24bdd073429d41b1b42");
    EXPECT_EQ(Backlog(), std::vector<std::string>{kHead + "[07];sessionId:e56db99fa1a5b24bdd073429d41b1b42,type:START,bundleVersion:14"});
    EXPECT_EQ(ProfileManager::univoqueIndex, 8);
    EXPECT_EQ(ProfileManager::upIndex, 1);
    EXPECT_EQ(Prefs::GetInt("upIndex", 0), 1);
}

TEST_F(ResearchLog, EveryEventBecomesItsLineInTheBacklog) {
    ProfileManager* pm = StartSession(7);
    const std::string sid = ";sessionId:e56db99fa1a5b24bdd073429d41b1b42,type:";
    Frames(6, 0.25f);   // the session is 1.5 s old now

    struct Case {
        LogType type;
        bool firstGame;
        std::string data;
        std::string line;
    };
    const std::vector<Case> cases = {
        {LogType::GAME, true, "", kHead + "[08]" + sid + "GAME,level:SCN_A"},
        {LogType::CRASH, false, "back:0.5,feet:1", kHead + "[09]" + sid + "CRASH,level:SCN_B,back:0.5,feet:1"},
        {LogType::TIPS, false, "", kHead + "[10]" + sid + "TIPS"},
        {LogType::OPEN_TERMS, true, "", kHead + "[11]" + sid + "OPEN_TERMS"},
        {LogType::CLOSE_TERMS, true, "", kHead + "[12]" + sid + "CLOSE_TERMS"},
        {LogType::INFO, true, "", kHead + "[13]" + sid + "INFO"},
        {LogType::FB_PAGE, true, "", kHead + "[14]" + sid + "FB_PAGE"},
        {LogType::SEND_FEEDBACK, true, "", kHead + "[15]" + sid + "SEND_FEEDBACK"},
        {LogType::BACK, true, "x", kHead + "[16]" + sid + "BACK"},
        {LogType::END, true, "", kHead + "[17]" + sid + "END,time:1.5"},
    };
    std::vector<std::string> expected = Backlog();
    for (const Case& c : cases) {
        GameManager::firstGameVersion = c.firstGame;
        pm->SaveLog(c.type, c.data);
        expected.push_back(c.line);
    }
    EXPECT_EQ(Backlog(), expected);
    EXPECT_EQ(ProfileManager::sessionId, "");

    // Keys "BackLog_" + n, consecutive from 0, and the bounds on disk.
    Prefs::Close();
    ASSERT_TRUE(Prefs::Open(dir / "prefs.sqlite"));
    EXPECT_EQ(Prefs::GetInt("downIndex", 0), 0);
    EXPECT_EQ(Prefs::GetInt("upIndex", -1), static_cast<int>(expected.size()));
    for (std::size_t n = 0; n < expected.size(); ++n) EXPECT_EQ(Prefs::GetString("BackLog_" + std::to_string(n)), expected[n]) << n;
    EXPECT_FALSE(Prefs::HasKey("BackLog_" + std::to_string(expected.size())));
}

TEST_F(ResearchLog, EventsOutsideASessionAreDroppedWithoutANumber) {
    ProfileManager* pm = Create();
    // Before the first frame no session is open.
    pm->SaveLog(LogType::GAME, "");
    EXPECT_EQ(ProfileManager::upIndex, 0);
    EXPECT_EQ(ProfileManager::univoqueIndex, 0);

    Frames(1);
    const std::string session = ProfileManager::sessionId;
    ASSERT_EQ(session.size(), 32u);
    pm->SaveLog(LogType::START, "");   // a session is open already
    EXPECT_EQ(ProfileManager::sessionId, session);
    pm->SaveLog(LogType::END, "");
    for (LogType t : {LogType::GAME, LogType::CRASH, LogType::TIPS, LogType::END, LogType::BACK}) pm->SaveLog(t, "d");
    EXPECT_EQ(ProfileManager::upIndex, 2);
    EXPECT_EQ(ProfileManager::univoqueIndex, 2);
    EXPECT_EQ(Backlog().size(), 2u);
}

TEST_F(ResearchLog, RunningNumberWrapsAfterNinetyNineAndEntersTheSessionUnpadded) {
    ProfileManager* pm = StartSession(98);
    const std::string sid = ProfileManager::Md5Sum("[05/03/2026][09:07:41]98[MA]TESTDEVICE");
    pm->SaveLog(LogType::GAME, "");
    pm->SaveLog(LogType::TIPS, "");
    const std::vector<std::string> lines = Backlog();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], kHead + "[98];sessionId:" + sid + ",type:START,bundleVersion:14");
    EXPECT_EQ(lines[1], kHead + "[99];sessionId:" + sid + ",type:GAME,level:SCN_A");
    EXPECT_EQ(lines[2], kHead + "[00];sessionId:" + sid + ",type:TIPS");
    EXPECT_EQ(ProfileManager::univoqueIndex, 1);
}

TEST_F(ResearchLog, PauseClosesTheSessionAndResumeOpensANewOne) {
    ProfileManager* pm = StartSession(3);
    const std::string first = ProfileManager::sessionId;
    Frames(4, 0.25f);
    engine::Loop::NotifyPause(true);
    pm->SaveLog(LogType::GAME, "");   // in the background: no session
    Frames(2, 0.25f);
    engine::Loop::NotifyPause(false);
    const std::string second = ProfileManager::sessionId;
    pm->SaveLog(LogType::TIPS, "");

    EXPECT_EQ(second, ProfileManager::Md5Sum("[05/03/2026][09:07:41]5[MA]TESTDEVICE"));
    EXPECT_NE(second, first);
    EXPECT_EQ(Backlog(), (std::vector<std::string>{
                             kHead + "[03];sessionId:" + first + ",type:START,bundleVersion:14",
                             kHead + "[04];sessionId:" + first + ",type:END,time:1",
                             kHead + "[05];sessionId:" + second + ",type:START,bundleVersion:14",
                             kHead + "[06];sessionId:" + second + ",type:TIPS",
                         }));
}

TEST_F(ResearchLog, TheEndOfADesktopRunClosesTheSession) {
    struct Case {
        bool mobile;
        bool endLogged;
    };
    for (const Case c : {Case{false, true}, Case{true, false}}) {
        engine::Platform::isMobile = c.mobile;
        StartSession();
        ProfileManager::gender = 1;
        const std::string session = ProfileManager::sessionId;
        Restart();
        const std::vector<std::string> lines = Backlog();
        ASSERT_EQ(lines.size(), c.endLogged ? 2u : 1u) << c.mobile;
        if (c.endLogged) {
            EXPECT_EQ(lines[1].rfind(kHead + "[01];sessionId:" + session + ",type:END,time:", 0), 0u) << lines[1];
        }
        // The profile is saved at the end either way on the desktop.
        EXPECT_EQ(Prefs::GetInt("Gender", -1), c.mobile ? -1 : 1) << c.mobile;
        Prefs::DeleteAll();
        ASSERT_TRUE(Prefs::Save());
    }
}

TEST_F(ResearchLog, ARefusedWriteKeepsTheLineInMemoryUntilTheStoreTakesIt) {
    ProfileManager* pm = StartSession();
    const std::vector<std::string> before = Backlog();
    ASSERT_EQ(before.size(), 1u);

    std::vector<std::string> errors;
    engine::Log::SetSink([&](engine::Log::Level level, std::string_view text) {
        if (level >= engine::Log::Level::Error) errors.emplace_back(text);
    });
    // A store that cannot be written: its folder is a file.
    Prefs::Close();
    std::ofstream(dir / "blocked") << "x";
    EXPECT_FALSE(Prefs::Open(dir / "blocked" / "prefs.sqlite"));

    pm->SaveLog(LogType::GAME, "");
    pm->SaveLog(LogType::CRASH, "n:1");
    EXPECT_EQ(ProfileManager::upIndex, 1) << "a line the store refused counts as stored";
    ASSERT_EQ(ResearchBacklog::OwedLines().size(), 2u);
    EXPECT_NE(ResearchBacklog::OwedLines()[0].find("type:GAME"), std::string::npos);
    EXPECT_NE(ResearchBacklog::OwedLines()[1].find("type:CRASH"), std::string::npos);
    EXPECT_TRUE(std::any_of(errors.begin(), errors.end(),
                            [](const std::string& e) { return e.find("kept in memory") != std::string::npos; }));
    Frames(30);   // retries keep failing, nothing is dropped
    EXPECT_EQ(ResearchBacklog::OwedLines().size(), 2u);

    // The store comes back: the lines go in, in order, after the old one.
    ASSERT_TRUE(Prefs::Open(dir / "prefs.sqlite"));
    pm->SaveLog(LogType::TIPS, "");   // queued behind the owed lines
    Frames(30);
    EXPECT_EQ(ResearchBacklog::Owed(), 0u);
    EXPECT_EQ(ProfileManager::upIndex, 4);
    Prefs::Close();
    ASSERT_TRUE(Prefs::Open(dir / "prefs.sqlite"));
    const std::vector<std::string> after = Backlog();
    ASSERT_EQ(after.size(), 4u);
    EXPECT_EQ(after[0], before[0]);
    EXPECT_NE(after[1].find("[01];"), std::string::npos);
    EXPECT_NE(after[1].find("type:GAME"), std::string::npos);
    EXPECT_NE(after[2].find("type:CRASH,level:SCN_A,n:1"), std::string::npos);
    EXPECT_NE(after[3].find("type:TIPS"), std::string::npos);
}

TEST_F(ResearchLog, DeviceDescriptionDescribesThisDevice) {
    engine::Input::SetScreen(1920, 1080, 96.5f);
    setenv("LC_ALL", "it_IT.UTF-8", 1);
    const std::string device = ProfileManager::DeviceProfile();
    const std::string os = ResearchRecord::Dashed(engine::Platform::OperatingSystem());
    const std::string model = ResearchRecord::Dashed(engine::Platform::DeviceModel());
    EXPECT_EQ(device, "operatingSystem:" + os + ",deviceModel:" + model +
                          ",screenWidth:1920,screenHeight:1080,dpi:96.5,language:Italian,localTime:" +
                          std::to_string(ProfileManager::LocalTimeOffset()));
}

TEST_F(ResearchLog, LocalTimeFollowsTheTimeZoneInEverySeason) {
    struct Case {
        const char* zone;
        int hours;
    };
    const Case cases[] = {{"Europe/Rome", 1}, {"Asia/Kolkata", 5}, {"America/St_Johns", -3}, {"UTC", 0}, {"America/New_York", -5}};
    const char* old = std::getenv("TZ");
    const std::string saved = old ? old : "";
    for (const Case& c : cases) {
        if (!fs::exists(fs::path("/usr/share/zoneinfo") / c.zone)) continue;
        setenv("TZ", c.zone, 1);
        tzset();
        EXPECT_EQ(ProfileManager::LocalTimeOffset(), c.hours) << c.zone;
    }
    if (old) setenv("TZ", saved.c_str(), 1);
    else unsetenv("TZ");
    tzset();
}

TEST_F(ResearchLog, NumbersStayLocaleFreeUnderACommaLocale) {
    // The Italian locale, or one built for this test when the system has none.
    if (!std::setlocale(LC_ALL, "it_IT.UTF-8")) {
        const fs::path locales = dir / "locales";
        fs::create_directories(locales);
        const std::string build = "localedef -i it_IT -f UTF-8 '" + (locales / "it_IT.utf8").string() + "' >/dev/null 2>&1";
        if (std::system(build.c_str()) == 0) {
            setenv("LOCPATH", locales.c_str(), 1);
            std::setlocale(LC_ALL, "it_IT.UTF-8");
        }
    }
    char probe[16];
    std::snprintf(probe, sizeof probe, "%.1f", 1.5);
    if (std::string(probe) != "1,5") {
        std::setlocale(LC_ALL, "C");
        GTEST_SKIP() << "no comma locale available";
    }

    ProfileManager* pm = StartSession();
    ProfileManager::gender = 1;
    engine::Input::SetScreen(2400, 1080, 420.75f);
    Frames(6, 0.25f);
    const std::string record = ProfileManager::ProfileRecord();
    pm->SaveLog(LogType::END, "");
    std::setlocale(LC_ALL, "C");

    EXPECT_NE(record.find(",dpi:420.75,"), std::string::npos) << record;
    std::size_t commas = 0;
    for (char c : record) commas += c == ',';
    EXPECT_EQ(commas, 14u) << record;
    ASSERT_EQ(Backlog().size(), 2u);
    EXPECT_EQ(Backlog()[1].substr(Backlog()[1].size() - 9), ",time:1.5");
}
