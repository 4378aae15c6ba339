// The house interstitial as a player meets it, with the research server on
// 127.0.0.1 serving the app services and the ads: the game fetches a
// remote configuration with a short first-ad time and cooldown, the first
// crash's results bring the interstitial, its close control closes it, and
// the second crash, inside the cooldown, shows none. The analytics start
// reaches the server too.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/altuvo/CommandLine.h"
#include "app/altuvo/Services.h"
#include "app/server/AppServicesRoutes.h"
#include "app/server/AppServicesStore.h"
#include "app/server/ResearchProtocol.h"
#include "app/server/ResearchServer.h"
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
#include "engine/render/Png.h"
#include "game/GameManager.h"
#include "services/AdNetwork.h"
#include "services/AdsInitializer.h"
#include "services/AdsProvider.h"
#include "services/AnalyticsInitializer.h"
#include "services/AppServices.h"
#include "services/HouseAdView.h"

namespace fs = std::filesystem;

namespace {

using ostrane::stagio::ads::AdsInitializer;

class HouseAd : public ::testing::Test {
protected:
    fs::path dir;
    SqliteResearchStore research;
    AppServicesStore services;
    std::unique_ptr<ResearchProtocol> protocol;
    std::unique_ptr<AppServicesRoutes> routes;
    std::unique_ptr<ResearchServer> server;

    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "altuvo-housead-XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir = tmpl;
        setenv("LC_ALL", "en_US.UTF-8", 1);
        const fs::path data = dir / "server";
        fs::create_directories(data / "house-ads" / "interstitial");
        std::ofstream(data / "remote-config.json") << R"({"minAdShowTime": 0.25, "interstitialCooldown": 2})";
        std::ofstream(data / "house-ads" / "interstitial" / "ad.json") << R"({"image": "ad.png", "minDisplaySeconds": 1})";
        const int w = 320, h = 180;
        std::vector<std::uint8_t> rgba(static_cast<std::size_t>(w) * h * 4, 255);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * w + x) * 4];
                p[0] = static_cast<std::uint8_t>(30 + x * 200 / w);
                p[1] = static_cast<std::uint8_t>(90 + y);
                p[2] = 200;
            }
        ASSERT_TRUE(engine::Png::Write((data / "house-ads" / "interstitial" / "ad.png").string(), w, h, rgba));

        engine::Settings::Clear();
        ASSERT_TRUE(engine::Settings::Load(engine::Resources::Root() / "settings" / "altuvo.ini"));
        ASSERT_TRUE(research.Open(data / SqliteResearchStore::fileName));
        ASSERT_TRUE(services.Open(data / AppServicesStore::fileName));
        protocol = std::make_unique<ResearchProtocol>(research, engine::Settings::Get("research", "token"),
                                                      engine::Settings::Get("research", "test_text"), 65536);
        server = std::make_unique<ResearchServer>(*protocol);
        routes = std::make_unique<AppServicesRoutes>(services, data, 65536);
        routes->AddTo(*server);
        ASSERT_TRUE(server->Start("127.0.0.1", 0));
        // As deployed, with the server's address and an ad account from the environment.
        setenv("ALTUVO_RESEARCH_URL", ("http://127.0.0.1:" + std::to_string(server->Port())).c_str(), 1);
        setenv("ALTUVO_ADS_APP_ID", "house-e2e", 1);
        setenv("ALTUVO_SERVICES_CRASH_REPORTS", "false", 1);   // no fatal-signal handler in the test process
        engine::Network::overrideReachable = true;
        AppServices::Use(nullptr);
        AdNetwork::Use(nullptr);
        ostrane::stagio::AnalyticsInitializer::initialized = false;

        engine::Platform::SetDataDir(dir / "game");
        ASSERT_TRUE(engine::Prefs::Open(dir / "game" / "prefs.sqlite"));
        Services::RegisterComponents();
        CommandLine opts;
        opts.headless = true;
        opts.script = std::string(ALTUVO_SOURCE_DIR) + "/tests/e2e/housead/house-ad.script";
        Services::InstallHeadless(opts);
    }
    void TearDown() override {
        engine::Loop::Shutdown();
        Services::Shutdown();
        engine::Prefs::Close();
        AppServices::Use(nullptr);
        AdNetwork::Use(nullptr);
        if (server) server->Stop();
        for (const char* v : {"ALTUVO_RESEARCH_URL", "ALTUVO_ADS_APP_ID", "ALTUVO_SERVICES_CRASH_REPORTS"}) unsetenv(v);
        engine::Network::overrideReachable.reset();
        fs::remove_all(dir);
    }

    static bool RunUntil(const std::function<bool()>& done, double gameSeconds) {
        const double end = engine::Time::time + gameSeconds;
        while (!done()) {
            if (engine::Time::time > end) return false;
            engine::Loop::Step(1.0f / 60.0f);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    static bool Showing() { return HouseAdView::instance && HouseAdView::instance->IsShowing(); }
};

TEST_F(HouseAd, ShownAfterTheFirstCrashClosedByItsControlAndNotAgainInsideTheCooldown) {
    engine::SceneManager::LoadScene("Start");

    // The configuration arrives while the player is in the menu.
    ASSERT_TRUE(RunUntil([] { return AdsProvider::instance && AdsProvider::instance->adsParameters().minAdShowTime == 0.25f; }, 15.0));
    EXPECT_EQ(AdsProvider::instance->adsParameters().cooldown, 2.0f);
    ASSERT_TRUE(RunUntil([] { return AdsInitializer::instance->IsInterstitialReady(); }, 25.0));

    // First crash: the results end at 36.5 s and the interstitial comes over them.
    ASSERT_TRUE(RunUntil([] { return GameManager::inCrash; }, 30.0));
    EXPECT_FALSE(Showing());
    ASSERT_TRUE(RunUntil(Showing, 20.0));
    EXPECT_NEAR(engine::Time::time, 36.5, 0.2);
    engine::Loop::Step(1.0f / 60.0f);
    const auto close = engine::GUI::FindNamedRect("AdClose");
    ASSERT_TRUE(close.has_value());
    EXPECT_GT(close->x, engine::GUI::ScreenWidth() * 0.8f);   // top right
    EXPECT_LT(close->y, engine::GUI::ScreenHeight() * 0.2f);
    // Drawn over the whole screen, in front of everything else.
    bool covers = false;
    int frontmost = 0;
    for (const auto& c : engine::GUI::DrawCommands()) {
        frontmost = std::min(frontmost, c.depth);
        covers = covers || (c.depth == HouseAdView::guiDepth && c.rect.x <= 0.0f && c.rect.y <= 0.0f &&
                            c.rect.width >= engine::GUI::ScreenWidth() && c.rect.height >= engine::GUI::ScreenHeight());
    }
    EXPECT_TRUE(covers);
    EXPECT_EQ(frontmost, HouseAdView::guiDepth);
    EXPECT_EQ(engine::GUI::modalDepth, HouseAdView::guiDepth);   // the screens below take no presses

    // The close control closes it (the script presses it at 39 s).
    ASSERT_TRUE(RunUntil([] { return !Showing(); }, 5.0));
    EXPECT_NEAR(engine::Time::time, 39.0, 0.1);
    EXPECT_EQ(AdsInitializer::instance->adsShowedCount(), 1);
    EXPECT_FALSE(engine::GUI::modalDepth.has_value());

    // Try again, and a second crash whose results end inside the cooldown.
    ASSERT_TRUE(RunUntil([] { return GameManager::inCrash; }, 15.0));
    ASSERT_TRUE(RunUntil([] { return !GameManager::inCrash; }, 30.0));
    ASSERT_TRUE(RunUntil([] { return engine::Loop::quitRequested; }, 20.0));
    EXPECT_FALSE(Showing());
    EXPECT_EQ(AdsInitializer::instance->adsShowedCount(), 1);
    EXPECT_TRUE(AdsInitializer::instance->IsInterstitialReady());   // one was there to show

    // The analytics start arrived.
    int started = 0;
    services.ForEachEvent([&started](const AppServicesStore::Event& e) { started += e.name == "gameStarted"; });
    EXPECT_EQ(started, 1);
}

} // namespace
