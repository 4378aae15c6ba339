#pragma once
// ---------------------------------------------------------------------------
// AdsProvider: the game's only entry point to advertisements. The game asks
// for one interstitial at the end of every crash; whether one is shown is
// the provider's decision. Until an ad service is wired in, the provider
// refuses every request, silently, and the game goes on.
// ---------------------------------------------------------------------------
#include <functional>

#include "engine/core/Component.h"

class AdsProvider : public engine::Component {
public:
    static inline AdsProvider* instance = nullptr;   // the live provider; nullptr: no ads in this run

    // Called with true once a rewarded video has granted its reward.
    using RewardedCallback = std::function<void(bool)>;

    // Passes the request to the live provider; without one it does nothing.
    static void StartAd(bool rewarded, RewardedCallback onCompleteRewarded);
    // Shows an ad when the provider allows one now.
    void ShowAd(bool rewarded, RewardedCallback onCompleteRewarded);

    void Awake() override;
    void OnDestroy() override;
};
