// How the house-ad network fails to load and how the initializer retries:
// no creative, a broken image, no server, and ads off without an app key.
#include "tests/services/ServicesFixture.h"

namespace svc {
namespace {

using AdsLoading = ServicesTest;

// With no creative on the server each interstitial request fails. Requests at about 0, 2, 6 and 14
// s of game time give the pauses 2, 4 and 8, so 20 s is enough for four of them.
TEST_F(AdsLoading, FailedLoadsAreRetriedAfterADoublingPause) {
    engine::Settings::Set("ads", "rewarded_id", "");   // its loads fail without asking the server
    MakeAdsNode();
    std::vector<double> asked;
    int seen = 0;
    while (engine::Time::time < 20.0) {
        engine::Loop::Step(1.0f / 50.0f);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // The counter rises on the server's side, so a request is dated by the first frame that
        // sees it; the 0.5 s tolerance below absorbs that lag.
        if (creativeRequests.load() > seen) {
            seen = creativeRequests.load();
            asked.push_back(engine::Time::time);
        }
    }
    // Must stop the test here, because the loop below reads up to asked[3].
    ASSERT_GE(asked.size(), 4u);
    EXPECT_EQ(Ads().interstitialStatus(), Status::FailedToLoad);
    const double expected[] = {2.0, 4.0, 8.0};
    for (std::size_t i = 0; i < 3; ++i) EXPECT_NEAR(asked[i + 1] - asked[i], expected[i], 0.5) << i;

    // Once a creative is there the next retry loads it.
    WriteCreative("interstitial");
    ASSERT_TRUE(RunUntil(InterstitialReady, 40.0));
}

TEST_F(AdsLoading, NoCreativeABrokenImageOrNoServerIsALoadFailure) {
    struct Case {
        const char* what;
        std::function<void(ServicesTest&)> arrange;
    };
    const Case cases[] = {
        {"no creative", [](ServicesTest&) {}},
        {"not a PNG", [](ServicesTest& t) { t.WriteCreative("interstitial", 1.0f, "GIF89a this is not a png"); }},
        {"a truncated PNG", [](ServicesTest& t) { t.WriteCreative("interstitial", 1.0f, std::string("\x89PNG\r\n\x1a\n\0\0", 10)); }},
        {"no server", [](ServicesTest&) { engine::Settings::Set("research", "url", "http://127.0.0.1:9"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case starts with a new scene and ad node, so no status or retry pause carries over
        // from the case before.
        engine::Loop::Shutdown();
        engine::SceneManager::SetActive(std::make_unique<engine::Scene>("ServicesTest"));
        std::error_code ec;
        fs::remove_all(ServerDir() / "house-ads", ec);
        // Restored before arrange, since the last case points it at a port where no server is
        // expected.
        engine::Settings::Set("research", "url", Url());
        c.arrange(*this);
        MakeAdsNode();
        // 1.5 s is shorter than the first retry pause of 2 s, so this sees the first failure.
        ASSERT_TRUE(RunUntil([] { return Ads().interstitialStatus() == Status::FailedToLoad; }, 1.5));
        // Goes well past the first minute, in which no ad shows anyway, so only the failed load
        // can explain the missing ad.
        AdvanceTo(engine::Time::time + 100.0);
        AdsProvider::StartAd(false, nullptr);
        EXPECT_FALSE(Showing());
    }
}

TEST_F(AdsLoading, WithoutAnAppKeyAdsStayOffForTheRun) {
    engine::Settings::Set("ads", "app_id", "");
    WriteCreative("interstitial");
    MakeAdsNode();
    Wait(2.0);
    EXPECT_FALSE(Ads().initialized);
    EXPECT_EQ(Ads().interstitialStatus(), Status::None);
    EXPECT_EQ(HouseAdView::instance, nullptr);
    EXPECT_EQ(creativeRequests.load(), 0);
    // Late enough that neither the first-ad delay nor the cooldown could be what holds the ad
    // back.
    AdvanceTo(400.0);
    AdsProvider::StartAd(false, nullptr);
    EXPECT_FALSE(Showing());
}

TEST_F(AdsLoading, ASecondAdNodeDestroysItself) {
    engine::Node* first = MakeAdsNode();
    MakeAdsNode();
    // One frame lets the second node notice the existing instance and go.
    engine::Loop::Step(1.0f / 30.0f);
    EXPECT_EQ(AdsInitializer::instance->node, first);
    EXPECT_EQ(AdsProvider::instance->node, first);
    EXPECT_TRUE(first->SurvivesSceneLoads());
    int nodes = 0;
    // Adds one for each persistent root with the ad node's name, so a surviving duplicate would
    // give 2.
    for (const auto& root : engine::SceneManager::Persistent().Roots()) nodes += root->name == "Advertising";
    EXPECT_EQ(nodes, 1);
}

} // namespace
} // namespace svc
