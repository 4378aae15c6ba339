#pragma once
// ---------------------------------------------------------------------------
// RemoteConfig: the ad limits from the app services' remote configuration,
// so a researcher changes them without a new build. On its first frame it
// starts the services and signs in (when the device has a network), then
// fetches; every completed fetch builds a new AdsParameters record from the
// five keys (defaults for missing ones) and hands it to the
// AdsParametersManager, which puts it in force and caches it.
//
//   "interstitialEnabled"             bool   true  servingEnabled
//   "interstitialCooldown"            float  5     cooldown (minutes)
//   "interstitialCooldownMultiplier"  float  1     coolDownMultiplier
//   "interstitialMaxCooldown"         float  10    maxCooldown (minutes)
//   "minAdShowTime"                   float  1     minAdShowTime (minutes)
//
// A value outside its sane range (a negative or non-finite time, a
// multiplier below 1) is replaced by its default, with one log line per
// fetch. A fetch that leaves the services without any configuration (no
// server reached in this run) changes nothing: the cached limits stay.
// With fetchOnSceneLoad, every scene load fetches again, when this object
// signed the player in itself.
// ---------------------------------------------------------------------------
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Sequence.h"
#include "services/AdsProvider.h"

namespace ostrane::stagio::remoteconfig {

class RemoteConfig : public engine::Component {
public:
    struct userAttributes {};
    struct appAttributes {};

    bool fetchOnSceneLoad = false;   // scene-settable
    bool initialized = false;        // this object signed the player in

    // The record the five keys give from the services' configuration.
    static ads::AdsProvider::AdsParameters ReadValues();
    // Replaces the values outside their sane ranges by the defaults; true
    // when one was replaced.
    static bool Sanitize(ads::AdsProvider::AdsParameters& parameters);

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

protected:
    virtual void ApplyValues();

private:
    engine::Sequence Run();
    engine::Sequence InitializeRemoteConfigAsync(std::shared_ptr<bool> ok);
    void Fetch();
    void ApplyRemoteSettings();
    void OnSceneLoaded();
    int fetchSubscription = 0;
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);   // guards the scene-loaded handler
};

} // namespace ostrane::stagio::remoteconfig
