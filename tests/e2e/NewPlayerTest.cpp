// The whole game as a new player meets it, from the first frame: the demo
// script plays the wait screen, the welcome screen, the questionnaire,
// scenario A's presentation and help, the brace position, the crash and its
// results, and Next to scenario B's presentation. The research server runs
// in this process on 127.0.0.1 and the game reports to it as deployed, with
// ALTUVO_RESEARCH_URL pointing at it.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/altuvo/CommandLine.h"
#include "app/altuvo/Services.h"
#include "app/server/ResearchProtocol.h"
#include "app/server/ResearchDashboard.h"
#include "app/server/ResearchServer.h"
#include "app/server/testing/HeadlessChromium.h"
#include "app/server/SqliteResearchStore.h"
#include "engine/core/Loop.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Settings.h"
#include "engine/core/Time.h"
#include "engine/gui/GUI.h"
#include "engine/net/Network.h"
#include "engine/platform/Platform.h"
#include "engine/prefs/Prefs.h"
#include "game/GameManager.h"
#include "menu/MainScreen.h"
#include "profile/ProfileManager.h"

namespace fs = std::filesystem;

namespace {

class NewPlayer : public ::testing::Test {
protected:
    fs::path dir;
    SqliteResearchStore store;
    std::unique_ptr<ResearchProtocol> protocol;
    std::unique_ptr<ResearchServer> server;
    std::unique_ptr<ResearchDashboard> dashboard; // the researchers' page, checked in a browser at the end

    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "altuvo-e2e-XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir = tmpl;
        setenv("LC_ALL", "en_US.UTF-8", 1);

        // The shipped settings, as a deployment reads them; only the server's
        // address comes from the environment.
        engine::Settings::Clear();
        ASSERT_TRUE(engine::Settings::Load(engine::Resources::Root() / "settings" / "altuvo.ini"));
        fs::create_directories(dir / "server");
        ASSERT_TRUE(store.Open(dir / "server" / SqliteResearchStore::fileName));
        protocol = std::make_unique<ResearchProtocol>(store, engine::Settings::Get("research", "token"),
                                                      engine::Settings::Get("research", "test_text"), 65536);
        server = std::make_unique<ResearchServer>(*protocol);
        dashboard = std::make_unique<ResearchDashboard>(store, engine::Settings::Get("research", "token"));
        dashboard->Register(*server);
        ASSERT_TRUE(server->Start("127.0.0.1", 0));
        setenv("ALTUVO_RESEARCH_URL", ("http://127.0.0.1:" + std::to_string(server->Port())).c_str(), 1);
        engine::Network::overrideReachable = true;

        engine::Platform::SetDataDir(dir / "game");
        ASSERT_TRUE(engine::Prefs::Open(dir / "game" / "prefs.sqlite"));
        Services::RegisterComponents();
        CommandLine opts;
        opts.headless = true;
        opts.script = std::string(ALTUVO_SOURCE_DIR) + "/tools/demo.script";
        Services::InstallHeadless(opts);
    }
    void TearDown() override {
        engine::Loop::Shutdown();
        Services::Shutdown();
        engine::Prefs::Close();
        if (server) server->Stop();
        unsetenv("ALTUVO_RESEARCH_URL");
        engine::Network::overrideReachable.reset();
        fs::remove_all(dir);
    }

    // Frames of game time until done() holds, pausing a little each frame
    // once `pause` is set so the server's answers can arrive.
    static bool RunUntil(const std::function<bool()>& done, double gameSeconds, bool pause = false) {
        const double end = engine::Time::time + gameSeconds;
        while (!done()) {
            if (engine::Time::time > end) return false;
            engine::Loop::Step(1.0f / 60.0f);
            if (pause) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }

    std::vector<std::string> ServerTypes() {
        std::vector<std::string> types;
        EXPECT_TRUE(store.ForEachLine([&](const std::string& line) {
            const std::size_t at = line.find(",type:");
            if (at != std::string::npos) types.push_back(line.substr(at + 6, line.find(',', at + 6) - at - 6));
        }));
        return types;
    }
    std::string ServerLine(const std::string& type) {
        std::string found;
        store.ForEachLine([&](const std::string& line) {
            if (line.find(",type:" + type) != std::string::npos) found = line;
        });
        return found;
    }
};

using State = MainScreen::MenuState;

TEST_F(NewPlayer, FromTheFirstFrameToScenarioBsPresentation) {
    engine::SceneManager::LoadScene("Start");

    // The wait screen for 2 s, then the welcome screen without the notice.
    ASSERT_TRUE(RunUntil([] { return MainScreen::menuState == State::First; }, 3.0));
    EXPECT_GE(engine::Time::time, 2.0);
    EXPECT_FALSE(MainScreen::instance->showNewMessage);

    // The questionnaire, then scenario A's presentation in the male scene.
    ASSERT_TRUE(RunUntil([] { return MainScreen::menuState == State::Profile; }, 5.0));
    ASSERT_TRUE(RunUntil([] { return engine::SceneManager::ActiveName() == "Altuvo_Male"; }, 10.0));
    EXPECT_EQ(ProfileManager::gender, 1);
    EXPECT_EQ(ProfileManager::age, -1);
    EXPECT_EQ(ProfileManager::flight, 12);
    ASSERT_TRUE(RunUntil([] { return MainScreen::presScreenShowed; }, 10.0));
    EXPECT_TRUE(MainScreen::allowInteraction);

    // The help message comes, the posing and the crash take it away.
    ASSERT_TRUE(RunUntil([] { return MainScreen::instance->helpMessages >= 1; }, 5.0));
    ASSERT_TRUE(RunUntil([] { return GameManager::inCrash; }, 15.0));
    ASSERT_TRUE(RunUntil([] { return !GameManager::inCrash; }, 45.0));
    EXPECT_EQ(ProfileManager::levelSolved, 1);   // passed without injuries
    EXPECT_EQ(MainScreen::instance->helpMessages, 3);

    // Next: scenario B's presentation, its NEXT faded in by the end.
    ASSERT_TRUE(RunUntil([] { return engine::SceneManager::ActiveName() == "Altuvo_Male_Alt"; }, 30.0));
    ASSERT_TRUE(RunUntil([] { return engine::Loop::quitRequested; }, 15.0));
    EXPECT_FALSE(GameManager::firstGameVersion);
    EXPECT_EQ(MainScreen::menuState, State::Presentation);
    EXPECT_FALSE(MainScreen::presScreenSecondShowed);
    EXPECT_TRUE(engine::GUI::FindNamedRect("NEXT").has_value());

    // What the research server holds of the visit.
    ASSERT_TRUE(RunUntil([this] {
        const std::vector<std::string> t = ServerTypes();
        return t.size() >= 4 && ProfileManager::downIndex == ProfileManager::upIndex && ProfileManager::enableSend;
    }, 60.0, true));
    EXPECT_EQ(ServerTypes(), (std::vector<std::string>{"START", "GAME", "CRASH", "TIPS"}));
    EXPECT_NE(ServerLine("GAME").find(",level:SCN_A"), std::string::npos);
    EXPECT_NE(ServerLine("CRASH").find(",level:SCN_A,"), std::string::npos);
    EXPECT_NE(ServerLine("CRASH").find("head:1,hands:1,belt:1,feet:1"), std::string::npos) << ServerLine("CRASH");
    EXPECT_EQ(ServerLine("START").rfind(ProfileManager::userID + ";", 0), 0u);
    bool profileStored = false;
    store.ForEachProfile([&](const std::string& user, const std::string& record) {
        profileStored = profileStored ||
                        (user == ProfileManager::userID && record.find("gender:1,age:-1,flight:12,") != std::string::npos);
    });
    EXPECT_TRUE(profileStored);

    // The research team's dashboard shows this visit, in a real browser.
    if (research_testing::HeadlessChromium::Find().empty()) return;
    const std::string url = "http://research:" + engine::Settings::Get("research", "token") + "@127.0.0.1:" +
                            std::to_string(server->Port()) + "/dashboard/";
    const auto dom = research_testing::HeadlessChromium::DumpDom(url);
    ASSERT_TRUE(dom) << "chromium did not run";
    EXPECT_NE(dom->find("data-ready=\"1\""), std::string::npos) << dom->substr(0, 2000);
    EXPECT_NE(dom->find("<b>" + std::to_string(ServerTypes().size()) + "</b> lines"), std::string::npos);
    EXPECT_NE(dom->find("<b>1</b> crashes"), std::string::npos);
    EXPECT_NE(dom->find(ProfileManager::userID + ";"), std::string::npos) << "the latest lines are the player's";
    EXPECT_TRUE(research_testing::HeadlessChromium::Screenshot(url, fs::current_path() / "e2e-dashboard.png"));
}

} // namespace
