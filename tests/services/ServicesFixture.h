#pragma once
// The app services against a real research server on 127.0.0.1 (its
// app-service and house-ad endpoints, SQLite stores in a fresh folder), the
// shipped settings pointed at it, a real web service in the frame loop and a
// fresh preferences store. Components are made in code on a scene built for
// the test; game time advances through engine::Loop::Step.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/server/AppServicesRoutes.h"
#include "app/server/AppServicesStore.h"
#include "app/server/ResearchProtocol.h"
#include "app/server/ResearchServer.h"
#include "app/server/SqliteResearchStore.h"
#include "engine/core/Log.h"
#include "engine/core/Loop.h"
#include "engine/core/Node.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Settings.h"
#include "engine/core/Time.h"
#include "engine/gui/GUI.h"
#include "engine/net/Network.h"
#include "engine/net/WebService.h"
#include "engine/platform/Platform.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/Png.h"
#include "services/AdNetwork.h"
#include "services/AdsInitializer.h"
#include "services/AdsParametersManager.h"
#include "services/AdsProvider.h"
#include "services/AnalyticsInitializer.h"
#include "services/AppServices.h"
#include "services/BreadcrumbLog.h"
#include "services/HouseAdView.h"

namespace svc {

namespace fs = std::filesystem;
using ostrane::stagio::ads::AdsInitializer;
using ostrane::stagio::ads::AdsParametersManager;
using Status = AdsInitializer::AdStatus;
using Parameters = AdsProvider::AdsParameters;

class ServicesTest : public ::testing::Test {
public:
    fs::path dir;
    SqliteResearchStore research;
    std::unique_ptr<ResearchProtocol> protocol;
    AppServicesStore servicesStore;
    std::unique_ptr<AppServicesRoutes> routes;
    std::unique_ptr<ResearchServer> server;
    std::unique_ptr<engine::WebService> web;
    std::atomic<int> creativeRequests{0};   // of the interstitial unit
    std::atomic<int> configRequests{0};
    std::unique_ptr<HouseAdService> countedAds;
    std::unique_ptr<RemoteConfigService> countedConfig;

    fs::path ServerDir() const { return dir / "server"; }

    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "altuvo-services-XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir = tmpl;
        fs::create_directories(ServerDir());
        fs::create_directories(dir / "game");
        ASSERT_TRUE(research.Open(ServerDir() / SqliteResearchStore::fileName));
        ASSERT_TRUE(servicesStore.Open(ServerDir() / AppServicesStore::fileName));

        engine::Settings::Clear();
        ASSERT_TRUE(engine::Settings::Load(engine::Resources::Root() / "settings" / "altuvo.ini"));
        protocol = std::make_unique<ResearchProtocol>(research, engine::Settings::Get("research", "token"),
                                                      engine::Settings::Get("research", "test_text"), 65536);
        server = std::make_unique<ResearchServer>(*protocol);
        // Counted first, so these answer before the routes behind them.
        countedAds = std::make_unique<HouseAdService>(ServerDir());
        countedConfig = std::make_unique<RemoteConfigService>(servicesStore, ServerDir());
        server->AddRoute({"GET", "/ads/v1/creative", [this](const HttpRequest& r) {
                              if (r.Query("unit") == "interstitial") ++creativeRequests;
                              return countedAds->Handle(r);
                          }});
        server->AddRoute({"GET", "/services/v1/config", [this](const HttpRequest& r) {
                              ++configRequests;
                              return countedConfig->Handle(r);
                          }});
        routes = std::make_unique<AppServicesRoutes>(servicesStore, ServerDir(), 65536);
        routes->AddTo(*server);
        ASSERT_TRUE(server->Start("127.0.0.1", 0));

        engine::Settings::Set("research", "url", Url());
        engine::Settings::Set("ads", "app_id", "house-test");
        engine::Settings::Set("services", "crash_reports", "false");
        engine::Platform::SetDataDir(dir / "game");
        ASSERT_TRUE(engine::Prefs::Open(dir / "game" / "prefs.sqlite"));
        engine::Network::overrideReachable = true;
        web = std::make_unique<engine::WebService>();
        engine::Loop::AddService(web.get());
        engine::SceneManager::SetActive(std::make_unique<engine::Scene>("ServicesTest"));

        AppServices::Use(nullptr);
        AdNetwork::Use(nullptr);
        ostrane::stagio::AnalyticsInitializer::initialized = false;
        ostrane::stagio::BreadcrumbLog::previousLevel = "Null";
        AdsProvider::wallClock = nullptr;
    }

    void TearDown() override {
        engine::Loop::Shutdown();
        engine::Loop::ClearServices();
        web.reset();
        AppServices::Use(nullptr);
        AdNetwork::Use(nullptr);
        AdsProvider::wallClock = nullptr;
        engine::GUI::Reset();
        engine::Prefs::Close();
        if (server) server->Stop();
        engine::Network::overrideReachable.reset();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    std::string Url() const { return "http://127.0.0.1:" + std::to_string(server->Port()); }

    // A creative for the unit: a PNG of the size given (or the bytes given
    // instead of an image), an optional link and minimum display time.
    void WriteCreative(const std::string& unit, float minDisplaySeconds = 1.0f, const std::string& brokenImage = "") {
        const fs::path folder = ServerDir() / "house-ads" / unit;
        fs::create_directories(folder);
        if (brokenImage.empty()) {
            const int w = 64, h = 36;
            std::vector<std::uint8_t> rgba(static_cast<std::size_t>(w) * h * 4);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * w + x) * 4];
                    p[0] = 250; p[1] = static_cast<std::uint8_t>(120 + y * 3); p[2] = 20; p[3] = 255;
                }
            ASSERT_TRUE(engine::Png::Write((folder / "ad.png").string(), w, h, rgba));
        } else {
            std::ofstream(folder / "ad.png", std::ios::binary) << brokenImage;
        }
        std::ofstream(folder / "ad.json") << nlohmann::json{{"image", "ad.png"}, {"link", ""}, {"minDisplaySeconds", minDisplaySeconds}}.dump();
    }

    void WriteRemoteConfig(const nlohmann::json& j) { std::ofstream(ServerDir() / "remote-config.json") << j.dump(); }

    // The ad node of the first scene: initializer, provider, limits keeper.
    static engine::Node* MakeAdsNode() {
        engine::Node* n = engine::SceneManager::Active().CreateRoot("Advertising");
        n->AddComponent<AdsInitializer>();
        n->AddComponent<AdsProvider>();
        n->AddComponent<AdsParametersManager>();
        return n;
    }

    // Frames of dt until done() holds or `seconds` of game time have passed;
    // a short sleep a frame lets the server's answers arrive. On a loaded
    // machine an answer may take longer: past the game-time budget the
    // frames stop the clock and wait up to 10 s of real time.
    static bool RunUntil(const std::function<bool()>& done, double seconds, float dt = 1.0f / 30.0f) {
        const double end = engine::Time::time + seconds;
        const auto realEnd = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done()) {
            const bool overBudget = engine::Time::time > end;
            if (overBudget && std::chrono::steady_clock::now() > realEnd) return false;
            engine::Loop::Step(overBudget ? 0.0f : dt);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    // Frames for that much game time.
    static void Wait(double seconds) {
        const double end = engine::Time::time + seconds;
        while (engine::Time::time < end) {
            engine::Loop::Step(1.0f / 30.0f);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    // Game time up to t seconds, in steps of 1 s.
    static void AdvanceTo(double t) {
        while (engine::Time::time + 1.0 <= t) engine::Loop::Step(1.0f);
        if (engine::Time::time < t) engine::Loop::Step(static_cast<float>(t - engine::Time::time));
    }
    static bool Showing() { return HouseAdView::instance && HouseAdView::instance->IsShowing(); }
    static AdsInitializer& Ads() { return *AdsInitializer::instance; }
    static bool InterstitialReady() { return AdsInitializer::instance && AdsInitializer::instance->IsInterstitialReady(); }
};

} // namespace svc
