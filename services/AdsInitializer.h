#pragma once
// ---------------------------------------------------------------------------
// AdsInitializer: starts the ad network with the app key, owns the two ad
// objects (interstitial and rewarded video), tracks their status from the
// network's notifications and counts the ads shown.
//
// Status of each ad object:
//   None -> Loading -> Ready | FailedToLoad
//   Ready -> Showing -> Showed (closed; the next ad loads at once) | FailedToShow
// A failed load or display is loaded again after a pause that doubles with
// each failure in a row (retryFirstPause up to retryMaxPause seconds) and
// starts over once an ad loads. A show request in any state but Ready turns
// into a load request.
//
// The ad identifiers come from the settings [ads] app_id, interstitial_id,
// rewarded_id; an empty app_id keeps ads off for the run. One object lives
// for the run on a node that survives scene loads; a second one destroys
// its node.
// ---------------------------------------------------------------------------
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Sequence.h"
#include "services/AdUnit.h"

namespace ostrane::stagio::ads {

class AdsInitializer : public engine::Component {
public:
    enum class AdStatus : std::int32_t {
        None = 0, Loading = 1, Ready = 2, FailedToLoad = 3, Showing = 4, FailedToShow = 5, Showed = 6,
    };
    struct AdsIds {
        std::string appId;            // the app key of the ad account
        std::string interstitialId;   // ad unit identifiers
        std::string rewardedId;
    };

    static constexpr float retryFirstPause = 2.0f;   // seconds of game time before the first new load
    static constexpr float retryMaxPause = 300.0f;   // the longest pause between two loads

    static inline AdsInitializer* instance = nullptr;

    AdsIds androidIds;   // from the settings
    AdsIds iOsIds;       // not read on this platform
    std::vector<std::function<void()>> onInitialize;              // the network started and the ad objects exist
    std::vector<std::function<void()>> onCompleteRewardedWatch;   // a rewarded video granted its reward
    bool initialized = false;
    bool verbose = false;   // scene-settable: every network notification in the debug log

    std::unique_ptr<AdUnit> interstitialAd;
    std::unique_ptr<AdUnit> rewardedVideoAd;

    AdStatus interstitialStatus() const { return m_interstitialStatus; }
    AdStatus rewardedStatus() const { return m_rewardedStatus; }
    std::int32_t adsShowedCount() const { return m_adsShowedCount; }
    float lastAdTimestamp() const { return m_lastAdTimestamp; }   // game clock of the last close; 0: none

    const AdsIds& currentIds() const { return androidIds; }
    const std::string& interstitialUnitId() const { return androidIds.interstitialId; }
    const std::string& rewardedUnitId() const { return androidIds.rewardedId; }

    bool IsInterstitialReady() const { return initialized && m_interstitialStatus == AdStatus::Ready; }
    bool IsRewardedReady() const { return initialized && m_rewardedStatus == AdStatus::Ready; }
    void LoadInterstitial();
    void LoadRewarded();
    void ShowInterstitial();
    void ShowRewarded();
    void ShowAdEffects();
    void ResetAdsCount();

    // The engine's game clock in seconds, as a 32-bit float.
    static float GameClock();

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

protected:
    AdStatus m_interstitialStatus = AdStatus::None;
    AdStatus m_rewardedStatus = AdStatus::None;
    std::int32_t m_adsShowedCount = 0;
    float m_lastAdTimestamp = 0.0f;

private:
    struct Tracked {
        AdUnit* unit = nullptr;
        AdStatus* status = nullptr;
        float pause = 0.0f;            // the next retry's pause; 0 until a failure
        engine::SequenceId retry = 0;  // the pending retry
        const char* name = "";
    };
    void EnableAds();
    void Subscribe(AdUnit& unit, Tracked& tracked);
    void Load(Tracked& tracked);
    void Show(Tracked& tracked);
    void RetryLater(Tracked& tracked);
    engine::Sequence Retry(Tracked* tracked, float seconds);
    void Verbose(const std::string& text) const;
    Tracked interstitial;
    Tracked rewarded;
};

} // namespace ostrane::stagio::ads
