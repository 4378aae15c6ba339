// When the ad provider lets an interstitial show: the first-ad delay, the
// growing cooldown, the serving switch, the focus rule and loads under way,
// with the house-ad network loading real creatives from the research server.
#include "tests/services/ServicesFixture.h"

namespace svc {
namespace {

class AdsRules : public ServicesTest {
protected:
    void SetUp() override {
        ServicesTest::SetUp();
        WriteCreative("interstitial", 1.0f);
        WriteCreative("rewarded", 1.0f);
    }
    // Asks for an interstitial at game time t; whether one showed.
    static bool CrashAt(double t) {
        AdvanceTo(t);
        AdsProvider::StartAd(false, nullptr);
        return Showing();
    }
    // Closes the ad showing after its minimum time and waits for the next one to load.
    static void CloseAndReload() {
        ASSERT_TRUE(RunUntil([] { return HouseAdView::instance->Close(); }, 3.0));
        ASSERT_TRUE(RunUntil(InterstitialReady, 10.0));
    }
};

TEST_F(AdsRules, NoneInTheFirstMinuteOneAfterItThenNoneUntilTheCooldownHasPassed) {
    MakeAdsNode();
    ASSERT_TRUE(RunUntil(InterstitialReady, 10.0));
    EXPECT_FALSE(CrashAt(30.0));
    EXPECT_FALSE(CrashAt(59.5));
    EXPECT_TRUE(CrashAt(61.0));
    EXPECT_EQ(Ads().interstitialStatus(), Status::Showing);
    CloseAndReload();
    const float closed = Ads().lastAdTimestamp();
    EXPECT_EQ(Ads().adsShowedCount(), 1);
    EXPECT_GT(closed, 61.0f);
    EXPECT_FALSE(CrashAt(closed + 60.0));
    EXPECT_FALSE(CrashAt(closed + 299.0));
    EXPECT_TRUE(CrashAt(closed + 301.0));
}

TEST_F(AdsRules, ServingSwitchedOffShowsNothingWhateverTheTiming) {
    MakeAdsNode();
    ASSERT_TRUE(RunUntil(InterstitialReady, 10.0));
    Parameters off;
    off.servingEnabled = false;
    AdsParametersManager::instance->SetParameters(off);
    for (const double t : {61.0, 400.0, 4000.0}) EXPECT_FALSE(CrashAt(t)) << t;
    bool rewarded = false;
    AdsProvider::StartAd(true, [&rewarded](bool) { rewarded = true; });
    EXPECT_FALSE(Showing());
}

TEST_F(AdsRules, CooldownGrowsWithEveryAdUpToItsBound) {
    struct Case {
        float cooldown, multiplier, maxCooldown;
        std::vector<float> pauses;   // after 0, 1, 2, ... ads, minutes
    };
    const Case cases[] = {
        {2.0f, 2.0f, 10.0f, {2.0f, 4.0f, 8.0f, 10.0f, 10.0f}},
        {5.0f, 1.0f, 10.0f, {5.0f, 5.0f, 5.0f, 5.0f}},
        {5.0f, 2.0f, 10.0f, {5.0f, 10.0f, 10.0f}},
        {3.0f, 1.5f, 100.0f, {3.0f, 4.5f, 6.75f}},
    };
    MakeAdsNode();
    for (const Case& c : cases) {
        Parameters p;
        p.cooldown = c.cooldown;
        p.coolDownMultiplier = c.multiplier;
        p.maxCooldown = c.maxCooldown;
        AdsProvider::instance->adsParameters(p);
        Ads().ResetAdsCount();
        for (std::size_t shown = 0; shown < c.pauses.size(); ++shown) {
            EXPECT_EQ(AdsProvider::instance->cooldownToUse(), c.pauses[shown]) << c.cooldown << " " << c.multiplier << " after " << shown;
            Ads().ShowAdEffects();
        }
    }
}

TEST_F(AdsRules, ComingBackAfterMoreThanTwentyMinutesStartsTheCountingAgain) {
    struct Case {
        int minutesAway;
        bool reset;
    };
    const Case cases[] = {{21, true}, {19, false}, {20, false}};
    auto now = std::chrono::system_clock::time_point(std::chrono::hours(500000));
    AdsProvider::wallClock = [&now] { return now; };
    MakeAdsNode();
    AdvanceTo(100.0);
    for (const Case& c : cases) {
        Ads().ResetAdsCount();
        Ads().ShowAdEffects();
        Ads().ShowAdEffects();
        engine::Loop::NotifyFocus(false);
        now += std::chrono::minutes(c.minutesAway);
        engine::Loop::NotifyFocus(true);
        EXPECT_EQ(Ads().adsShowedCount(), c.reset ? 0 : 2) << c.minutesAway;
        EXPECT_EQ(Ads().lastAdTimestamp() == 0.0f, c.reset) << c.minutesAway;
    }
    // Regaining focus without a loss before it changes nothing.
    AdsProvider::instance->initLostFocus = false;
    Ads().ResetAdsCount();
    Ads().ShowAdEffects();
    now += std::chrono::hours(5);
    engine::Loop::NotifyFocus(true);
    EXPECT_EQ(Ads().adsShowedCount(), 1);
}

TEST_F(AdsRules, ACrashWhileTheAdIsLoadingShowsNothingAndQueuesNothing) {
    AdvanceTo(120.0);
    MakeAdsNode();
    engine::Loop::Step(1.0f / 30.0f);   // first frame: the network starts and the loads begin
    ASSERT_EQ(Ads().interstitialStatus(), Status::Loading);
    AdsProvider::StartAd(false, nullptr);
    EXPECT_FALSE(Showing());
    EXPECT_EQ(Ads().interstitialStatus(), Status::Loading);
    ASSERT_TRUE(RunUntil(InterstitialReady, 10.0));
    for (int i = 0; i < 30; ++i) engine::Loop::Step(1.0f / 30.0f);
    EXPECT_FALSE(Showing());
    EXPECT_EQ(creativeRequests.load(), 1);   // no second load
}

TEST_F(AdsRules, RewardedVideoCallsBackWithTrueOnceItHasBeenWatched) {
    MakeAdsNode();
    ASSERT_TRUE(RunUntil([] { return AdsProvider::isRewardedReady(); }, 10.0));
    int calls = 0;
    bool value = false;
    AdsProvider::StartAd(true, [&](bool watched) {
        ++calls;
        value = watched;
    });
    ASSERT_TRUE(Showing());
    EXPECT_FALSE(HouseAdView::instance->Close());   // not before the minimum display time
    ASSERT_TRUE(RunUntil([] { return HouseAdView::instance->Close(); }, 3.0));
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(value);
    EXPECT_EQ(Ads().rewardedStatus(), Status::Loading);   // the next one loads at once
}

} // namespace
} // namespace svc
