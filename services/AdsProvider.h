#pragma once
// ---------------------------------------------------------------------------
// AdsProvider: the game's only entry point to advertisements, and the one
// that decides whether an ad may show now. The game asks for one
// interstitial at the end of every crash (StartAd(false, nullptr)); the
// provider allows it when serving is on, an ad is loaded, and either the
// first-ad delay has passed (no ad yet) or the cooldown since the last ad
// has. The cooldown grows with every ad shown:
//   cooldownToUse = min(cooldown * coolDownMultiplier ^ adsShowedCount, maxCooldown)
// in minutes, in 32-bit floats. Coming back to the app more than 20 minutes
// after leaving it starts the counting again.
//
// Lives with its AdsInitializer on one node that survives scene loads; the
// limits in force come from AdsParametersManager (cached, then remote).
// ---------------------------------------------------------------------------
#include <chrono>
#include <functional>

#include <nlohmann/json.hpp>

#include "engine/core/Component.h"

namespace ostrane::stagio::ads {

class AdsInitializer;

class AdsProvider : public engine::Component {
public:
    static constexpr float MINUTES_TO_SECONDS = 60.0f;
    static constexpr float AD_COUNTER_RESET = 20.0f;   // minutes away that reset the counting
    static constexpr bool SERVING_ENABLED = true;
    static constexpr float COOLDOWN = 5.0f;
    static constexpr float COOLDOWN_MULTIPLIER = 1.0f;
    static constexpr float MAX_COOLDOWN = 10.0f;
    static constexpr float MIN_AD_SHOW_TIME = 1.0f;

    // The limits; a new record holds the defaults. Stored as JSON with these
    // member names, in this order.
    struct AdsParameters {
        bool servingEnabled = SERVING_ENABLED;       // false: no ad of either kind
        float cooldown = COOLDOWN;                   // minutes between two interstitials
        float coolDownMultiplier = COOLDOWN_MULTIPLIER;   // factor per ad already shown
        float maxCooldown = MAX_COOLDOWN;            // minutes, upper bound of the pause
        float minAdShowTime = MIN_AD_SHOW_TIME;      // minutes of play before the first interstitial
        bool operator==(const AdsParameters&) const = default;
    };

    // Called with true once a rewarded video has granted its reward.
    using RewardedCallback = std::function<void(bool)>;

    static inline AdsProvider* instance = nullptr;   // the live provider; nullptr: no ads in this run
    // The wall clock of the focus rule; empty: the system clock (tests set it).
    static inline std::function<std::chrono::system_clock::time_point()> wallClock;

    AdsInitializer* adsInitializer = nullptr;   // on the same node
    std::chrono::system_clock::time_point lostFocusTimestamp{};
    bool initLostFocus = false;
    RewardedCallback onCompleteRewardedWatch;

    const AdsParameters& adsParameters() const { return m_adsParameters; }
    void adsParameters(const AdsParameters& p) { m_adsParameters = p; }

    // Passes the request to the live provider; without one it does nothing.
    static void StartAd(bool rewarded, RewardedCallback onCompleteRewarded);
    // Shows an ad when AllowAds says so; a refusal is silent.
    void ShowAd(bool rewarded, RewardedCallback onCompleteRewarded);
    void ShowAdAlways(bool rewarded, RewardedCallback onCompleteRewarded);
    void ShowInterstitial() { ShowAd(false, nullptr); }
    void ShowRewarded() { ShowAd(true, nullptr); }
    static bool isRewardedReady();
    void SetAdvertisingCoolDown(float minutes) { m_adsParameters.cooldown = minutes; }

    // Whether an ad of that kind may show now (see above).
    bool AllowAds(bool rewarded) const;
    // Minutes of pause after the ads shown so far.
    float cooldownToUse() const;

    void Awake() override;
    void OnApplicationFocus(bool focused) override;
    void OnDestroy() override;

private:
    void LoadAds();
    AdsParameters m_adsParameters;
};

void to_json(nlohmann::ordered_json& j, const AdsProvider::AdsParameters& p);
// Throws nlohmann::json::exception for a member of the wrong kind; missing
// members keep their value.
void from_json(const nlohmann::ordered_json& j, AdsProvider::AdsParameters& p);

} // namespace ostrane::stagio::ads

// The game calls it by its short name.
using ostrane::stagio::ads::AdsProvider;
