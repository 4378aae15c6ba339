/*
 * Runs one load, show and retry cycle for two ad objects. Awake fills the identifiers and Start
 * asks the network to begin; its answer leads to EnableAds, which creates and subscribes the ad
 * objects. From then on the notifications move the status: a close counts the ad and loads the
 * next, a failure goes through RetryLater and Retry back to Load. The network can outlive this
 * object, so OnDestroy takes the handlers off again.
 */
#include "services/AdsInitializer.h"

#include <algorithm>
#include <utility>

#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "services/DuplicateNode.h"
#include "engine/core/Settings.h"
#include "engine/core/Time.h"
#include "services/AdNetwork.h"

namespace ostrane::stagio::ads {

float AdsInitializer::GameClock() { return static_cast<float>(engine::Time::time); }

void AdsInitializer::Verbose(const std::string& text) const {
    if (verbose) engine::Log::Info("ads: " + text);
}

void AdsInitializer::Awake() {
    if (instance && instance != this) {
        DuplicateNode::Destroy(*this);
        return;
    }
    instance = this;
    GetNode().SetParent(nullptr);
    GetNode().DontDestroyOnLoad();
    androidIds.appId = engine::Settings::Get("ads", "app_id");
    androidIds.interstitialId = engine::Settings::Get("ads", "interstitial_id");
    androidIds.rewardedId = engine::Settings::Get("ads", "rewarded_id");
    // The record writes straight into the member the public getters read, so Load and Show serve
    // both ads without knowing which one they handle.
    interstitial.status = &m_interstitialStatus;
    interstitial.name = "interstitial";
    rewarded.status = &m_rewardedStatus;
    rewarded.name = "rewarded video";
}

void AdsInitializer::Start() {
    if (instance != this) return;
    AdNetwork& network = AdNetwork::Current();
    network.ValidateIntegration();
    // Set before network.Start, so an answer given during that call is not lost.
    network.onStarted = [this] { EnableAds(); };
    network.onStartFailed = [this](const std::string& error) { Verbose("the ad network did not start: " + error); };
    network.Start(androidIds.appId);
}

void AdsInitializer::EnableAds() {
    AdNetwork& network = AdNetwork::Current();
    network.onImpression = [this](const std::string& details) { Verbose("impression: " + details); };
    rewardedVideoAd = network.CreateRewarded(androidIds.rewardedId);
    interstitialAd = network.CreateInterstitial(androidIds.interstitialId);
    rewarded.unit = rewardedVideoAd.get();
    interstitial.unit = interstitialAd.get();
    Subscribe(*rewardedVideoAd, rewarded);
    Subscribe(*interstitialAd, interstitial);
    rewardedVideoAd->onRewarded = [this](const std::string& reward) {
        Verbose("rewarded video granted " + reward);
        for (auto& handler : onCompleteRewardedWatch) handler();
    };
    // Must come before the handlers: AdsProvider's handler loads both ads from there, and Load
    // returns at once while this is false.
    initialized = true;
    for (auto& handler : onInitialize) handler();
}

void AdsInitializer::Subscribe(AdUnit& unit, Tracked& t) {
    // Points at a member of this object, so the handlers may keep it after the call ends.
    Tracked* tracked = &t;
    unit.onLoaded = [this, tracked] {
        Verbose(std::string(tracked->name) + " loaded");
        *tracked->status = AdStatus::Ready;
        tracked->pause = 0.0f;
    };
    unit.onLoadFailed = [this, tracked](const std::string& error) {
        Verbose(std::string(tracked->name) + " failed to load: " + error);
        *tracked->status = AdStatus::FailedToLoad;
        RetryLater(*tracked);
    };
    unit.onDisplayed = [this, tracked] { Verbose(std::string(tracked->name) + " displayed"); };
    unit.onDisplayFailed = [this, tracked](const std::string& error) {
        Verbose(std::string(tracked->name) + " failed to display: " + error);
        *tracked->status = AdStatus::FailedToShow;
        // The load before this display set the pause back to 0, so the wait is retryFirstPause
        // again.
        RetryLater(*tracked);
    };
    unit.onClicked = [this, tracked] { Verbose(std::string(tracked->name) + " clicked"); };
    unit.onInfoChanged = [this, tracked] { Verbose(std::string(tracked->name) + " info changed"); };
    unit.onClosed = [this, tracked] {
        Verbose(std::string(tracked->name) + " closed");
        *tracked->status = AdStatus::Showed;
        ShowAdEffects();
        Load(*tracked);
    };
}

void AdsInitializer::Load(Tracked& t) {
    if (!initialized || !t.unit || *t.status == AdStatus::Ready) return;
    // A load asked for meanwhile replaces the pending retry, which could otherwise load a second
    // time.
    if (t.retry) {
        StopSequence(t.retry);
        t.retry = 0;
    }
    *t.status = AdStatus::Loading;
    t.unit->Load();
}

void AdsInitializer::Show(Tracked& t) {
    if (!initialized || !t.unit) return;
    if (*t.status != AdStatus::Ready) {
        // A load already under way goes on; nothing is queued for later.
        if (*t.status != AdStatus::Loading) Load(t);
        return;
    }
    *t.status = AdStatus::Showing;
    t.unit->Show();
}

void AdsInitializer::RetryLater(Tracked& t) {
    // Failures in a row give pauses of 2, 4, 8 and so on to 256 seconds; the ninth would be 512
    // and is cut to 300.
    t.pause = t.pause <= 0.0f ? retryFirstPause : std::min(t.pause * 2.0f, retryMaxPause);
    if (t.retry) StopSequence(t.retry);
    t.retry = StartSequence(Retry(&t, t.pause));
}

engine::Sequence AdsInitializer::Retry(Tracked* t, float seconds) {
    co_await engine::WaitForSeconds(seconds);
    // Cleared first, or Load would stop the very sequence it is running in.
    t->retry = 0;
    Load(*t);
}

void AdsInitializer::LoadInterstitial() { Load(interstitial); }
void AdsInitializer::LoadRewarded() { Load(rewarded); }
void AdsInitializer::ShowInterstitial() { Show(interstitial); }
void AdsInitializer::ShowRewarded() { Show(rewarded); }

// Runs on close for both kinds of ad, so the cooldown is measured from the close, not the display.
void AdsInitializer::ShowAdEffects() {
    ++m_adsShowedCount;
    m_lastAdTimestamp = GameClock();
}

// A zero timestamp reads as no ad yet, so the provider's first-ad rule applies again.
void AdsInitializer::ResetAdsCount() {
    m_adsShowedCount = 0;
    m_lastAdTimestamp = 0.0f;
}

void AdsInitializer::OnDestroy() {
    // A duplicate must not tear down the live object's network handlers.
    if (instance != this) return;
    instance = nullptr;
    if (interstitialAd) interstitialAd->Destroy();
    if (rewardedVideoAd) rewardedVideoAd->Destroy();
    AdNetwork& network = AdNetwork::Current();
    network.onStarted = nullptr;
    network.onStartFailed = nullptr;
    network.onImpression = nullptr;
}

} // namespace ostrane::stagio::ads
