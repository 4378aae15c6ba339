// Breadcrumbs on scene loads, the analytics start, and crash reports: a
// child process killed with SIGSEGV leaves its report, which the next start
// uploads to the research server and deletes only once it is stored.
#include "tests/services/ServicesFixture.h"

#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <sstream>

#include "engine/platform/CrashHandler.h"

namespace svc {
namespace {

using ostrane::stagio::AnalyticsInitializer;
using ostrane::stagio::BreadcrumbLog;

// Gathers the log lines in `lines` for the tests to search. The sink captures `this` and is
// process-wide, like the level, so TearDown restores both first; a sink left behind would write
// into a destroyed fixture.
class Breadcrumbs : public ServicesTest {
protected:
    std::vector<std::string> lines;
    engine::Log::Sink previousSink;
    engine::Log::Level previousLevel = engine::Log::minimumLevel;

    void SetUp() override {
        ServicesTest::SetUp();
        // The handler's notes outlive a test case in the same process, and a report is compared
        // word for word from its start, so old notes have to go first.
        engine::CrashHandler::ClearNotes();
        previousLevel = engine::Log::minimumLevel;
        engine::Log::minimumLevel = engine::Log::Level::Debug;
        previousSink = engine::Log::SetSink([this](engine::Log::Level, std::string_view l) { lines.emplace_back(l); });
    }
    void TearDown() override {
        engine::Log::SetSink(previousSink);
        engine::Log::minimumLevel = previousLevel;
        engine::CrashHandler::Uninstall();
        ServicesTest::TearDown();
    }
    // Needs the space and both brackets around the key, so "Level" does not pick up
    // "[PreviousLevel]" lines. From "0.5 [Level] Empty" it returns "Empty", the text after the
    // first "] ".
    std::vector<std::string> Crumbs(const std::string& key) const {
        std::vector<std::string> out;
        for (const auto& l : lines)
            if (l.find(" [" + key + "] ") != std::string::npos) out.push_back(l.substr(l.find("] ") + 2));
        return out;
    }
    static std::vector<fs::path> Reports() {
        std::vector<fs::path> out;
        std::error_code ec;
        // The error code overload turns a missing folder into an empty list instead of an
        // exception. The order of entries is unspecified, so callers use just the size or the sole
        // entry.
        for (const auto& e : fs::directory_iterator(BreadcrumbLog::ReportFolder(), ec)) out.push_back(e.path());
        return out;
    }
    std::vector<std::string> StoredReports() {
        std::vector<std::string> out;
        servicesStore.ForEachCrashReport([&out](const AppServicesStore::CrashReport& r) { out.push_back(r.report); });
        return out;
    }
};

TEST_F(Breadcrumbs, SceneLoadsWritePreviousLevelThenLevel) {
    engine::Node* n = engine::SceneManager::Active().CreateRoot("Breadcrumbs");
    n->AddComponent<BreadcrumbLog>();
    engine::Loop::Step(0.1f);
    engine::SceneManager::LoadScene("Empty");
    engine::Loop::Step(0.1f);
    engine::SceneManager::LoadScene("Altuvo_Male");
    engine::Loop::Step(0.1f);
    EXPECT_EQ(Crumbs("PreviousLevel"), (std::vector<std::string>{"Null", "Empty"}));
    EXPECT_EQ(Crumbs("Level"), (std::vector<std::string>{"Empty", "Altuvo_Male"}));
    // Each previous level comes before its level; the seconds lead the text.
    const auto prev = std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return l.find("[PreviousLevel] Null") != std::string::npos; });
    const auto level = std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return l.find("[Level] Empty") != std::string::npos; });
    ASSERT_NE(prev, lines.end());
    EXPECT_LT(prev - lines.begin(), level - lines.begin());
    EXPECT_EQ(prev->rfind("0 [PreviousLevel] Null", 0), 0u) << *prev;
    // The crash handler's ring keeps them too.
    const auto notes = engine::CrashHandler::Notes();
    EXPECT_NE(std::find_if(notes.begin(), notes.end(), [](const std::string& s) { return s.find("[Level] Altuvo_Male") != std::string::npos; }), notes.end());
    EXPECT_TRUE(n->SurvivesSceneLoads());
}

TEST_F(Breadcrumbs, TheTimeBreadcrumbComesEveryFiveSecondsAndOnlyWhenAsked) {
    auto* log = engine::SceneManager::Active().CreateRoot("Breadcrumbs")->AddComponent<BreadcrumbLog>();
    AdvanceTo(12.0);
    const auto count = [this] {
        return std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.find("<color=cyan>[TimeStamp]") != std::string::npos; });
    };
    EXPECT_EQ(count(), 3);   // at once, after 5 s, after 10 s
    // The 18 s that follow would bring further lines at 15, 20 and 25 s, so a count still at 3
    // shows that the flag is read while running, not just at the start.
    log->showTimeLog = false;
    AdvanceTo(30.0);
    EXPECT_EQ(count(), 3);
}

TEST_F(Breadcrumbs, TwoAnalyticsInitializersStartTheServicesOnce) {
    engine::Node* n = engine::SceneManager::Active().CreateRoot("Analytics");
    n->AddComponent<AnalyticsInitializer>();
    n->AddComponent<AnalyticsInitializer>();
    int events = 0;
    ASSERT_TRUE(RunUntil([&] {
        // ForEachEvent walks the whole store on each poll, so the count starts over every time
        // instead of adding up.
        events = 0;
        servicesStore.ForEachEvent([&events](const AppServicesStore::Event& e) { events += e.name == "gameStarted"; });
        return events > 0;
    }, 5.0));
    // A second start would need time to reach the store. The recount takes events of any name, so
    // one stored event in total is demanded, not just one "gameStarted".
    Wait(1.0);
    events = 0;
    servicesStore.ForEachEvent([&events](const AppServicesStore::Event&) { ++events; });
    EXPECT_EQ(events, 1);
}

TEST_F(Breadcrumbs, AFailedStartOfTheServicesIsLoggedAndNothingElseHappens) {
    engine::Settings::Set("research", "url", "");
    engine::SceneManager::Active().CreateRoot("Analytics")->AddComponent<AnalyticsInitializer>();
    Wait(1.0);
    EXPECT_NE(std::find_if(lines.begin(), lines.end(), [](const std::string& l) {
                  return l.find("analytics: the app services failed to start: no server address") != std::string::npos;
              }), lines.end());
}

TEST_F(Breadcrumbs, AReportOfAKilledProcessIsUploadedAndDeletedOnlyOnceStored) {
    // The child inherits the handler and the ring, and does nothing but wait.
    ASSERT_TRUE(engine::CrashHandler::Install(BreadcrumbLog::ReportFolder(), "altuvo test run"));
    engine::CrashHandler::Note("0.5 [PreviousLevel] Null");
    engine::CrashHandler::Note("0.5 [Level] Altuvo_Male");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // pause returns after a handled signal, so the loop keeps the child from running on into
        // the parent's assertions.
        for (;;) ::pause();
    }
    // Takes the handler out of the parent alone; the child keeps the one it inherited. As that was
    // set before the fork, the signal is handled even if it arrives before the child reaches
    // pause.
    engine::CrashHandler::Uninstall();
    ASSERT_EQ(::kill(child, SIGSEGV), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // The handler has to let the signal end the process after writing; a plain exit from it would
    // make WIFSIGNALED false.
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGSEGV);

    ASSERT_EQ(Reports().size(), 1u);
    std::ifstream in(Reports()[0]);
    std::stringstream text;
    text << in.rdbuf();
    const std::string report = text.str();
    EXPECT_EQ(report.rfind("signal: 11 SIGSEGV\naltuvo test run\nbreadcrumbs:\n0.5 [PreviousLevel] Null\n0.5 [Level] Altuvo_Male\nbacktrace:\n", 0), 0u) << report;
    // The fixed head checked above is 108 characters long, so more than 120 means at least 13
    // characters follow "backtrace:".
    EXPECT_GT(report.size(), 120u);   // frames follow

    // The next start, while the server cannot be reached: the report stays.
    engine::Settings::Set("services", "crash_reports", "true");
    engine::Settings::Set("research", "url", "http://127.0.0.1:9");
    engine::SceneManager::Active().CreateRoot("Breadcrumbs")->AddComponent<BreadcrumbLog>();
    Wait(1.5);
    EXPECT_EQ(Reports().size(), 1u);
    EXPECT_TRUE(StoredReports().empty());

    // The next one, with the server: stored, then deleted.
    engine::Loop::Shutdown();
    engine::SceneManager::SetActive(std::make_unique<engine::Scene>("ServicesTest"));
    engine::Settings::Set("research", "url", Url());
    engine::SceneManager::Active().CreateRoot("Breadcrumbs")->AddComponent<BreadcrumbLog>();
    ASSERT_TRUE(RunUntil([this] { return !StoredReports().empty(); }, 5.0));
    // Deletion follows the storing, so the file may still exist for a moment when the store
    // already shows the report.
    Wait(0.3);
    EXPECT_EQ(StoredReports(), std::vector<std::string>{report});
    EXPECT_TRUE(Reports().empty());
}

} // namespace
} // namespace svc
