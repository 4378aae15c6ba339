#pragma once
// ---------------------------------------------------------------------------
// AdNetwork: the ad-mediation role: an integration self-check, a start with
// the app key, and ad objects per ad unit. Start answers through onStarted
// or onStartFailed (an empty app key fails: ads are off). Current() is the
// network this platform uses (HouseAdNetwork); Use() replaces it.
// ---------------------------------------------------------------------------
#include <functional>
#include <memory>
#include <string>

#include "services/AdUnit.h"

class AdNetwork {
public:
    virtual ~AdNetwork() = default;

    virtual void ValidateIntegration() = 0;
    virtual void Start(const std::string& appId) = 0;
    virtual std::unique_ptr<AdUnit> CreateInterstitial(const std::string& unitId) = 0;
    virtual std::unique_ptr<AdUnit> CreateRewarded(const std::string& unitId) = 0;

    std::function<void()> onStarted;
    std::function<void(const std::string& error)> onStartFailed;
    std::function<void(const std::string& details)> onImpression;

    static AdNetwork& Current();
    // nullptr: back to the platform's network, made afresh on next use.
    static void Use(std::unique_ptr<AdNetwork> network);

private:
    static inline std::unique_ptr<AdNetwork> current;
};
