/*
 * Fetches the ad limits from the app services and hands them to the ads parameters manager. Start
 * runs a sequence that signs in if needed, subscribes to completed fetches and starts the first
 * one. Each completion then goes through ApplyValues, which reads the values, sanitizes them and
 * passes them on. Later fetches can come from scene loads, and their results take the same path.
 */
#include "services/RemoteConfig.h"

#include <cmath>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/net/Network.h"
#include "services/AdsParametersManager.h"
#include "services/AppServices.h"

namespace ostrane::stagio::remoteconfig {

using Parameters = ads::AdsProvider::AdsParameters;

Parameters RemoteConfig::ReadValues() {
    const AppServices& s = AppServices::Current();
    Parameters p;
    p.servingEnabled = s.GetBool("interstitialEnabled", ads::AdsProvider::SERVING_ENABLED);
    p.cooldown = s.GetFloat("interstitialCooldown", ads::AdsProvider::COOLDOWN);
    p.coolDownMultiplier = s.GetFloat("interstitialCooldownMultiplier", ads::AdsProvider::COOLDOWN_MULTIPLIER);
    p.maxCooldown = s.GetFloat("interstitialMaxCooldown", ads::AdsProvider::MAX_COOLDOWN);
    p.minAdShowTime = s.GetFloat("minAdShowTime", ads::AdsProvider::MIN_AD_SHOW_TIME);
    return p;
}

bool RemoteConfig::Sanitize(Parameters& p) {
    const Parameters defaults;
    std::string replaced;
    auto time = [&replaced](float& value, float fallback, const char* key) {
        // Zero is accepted. The finite test is needed for positive infinity, which would pass the
        // comparison; NaN fails both.
        if (std::isfinite(value) && value >= 0.0f) return;
        value = fallback;
        replaced += replaced.empty() ? key : std::string(", ") + key;
    };
    time(p.cooldown, defaults.cooldown, "interstitialCooldown");
    time(p.maxCooldown, defaults.maxCooldown, "interstitialMaxCooldown");
    time(p.minAdShowTime, defaults.minAdShowTime, "minAdShowTime");
    // NaN compares false with everything, so the range test alone would let it through. A
    // multiplier of 0.5 is replaced, 1 is kept.
    if (!std::isfinite(p.coolDownMultiplier) || p.coolDownMultiplier < 1.0f) {
        p.coolDownMultiplier = defaults.coolDownMultiplier;
        replaced += replaced.empty() ? "interstitialCooldownMultiplier" : ", interstitialCooldownMultiplier";
    }
    if (replaced.empty()) return false;
    engine::Log::Warning("remote configuration: out of range, the defaults are used instead: " + replaced);
    return true;
}

void RemoteConfig::Awake() {
    // Subscribed whatever the flag, which the handler reads, so the flag can
    // still change after creation.
    std::weak_ptr<bool> guard = alive;
    engine::SceneManager::sceneLoaded.push_back([this, guard](const std::string&) {
        if (!guard.expired()) OnSceneLoaded();
    });
}

void RemoteConfig::Start() { StartSequence(Run()); }

// The result comes back through ok, which stays false on each early exit.
engine::Sequence RemoteConfig::InitializeRemoteConfigAsync(std::shared_ptr<bool> ok) {
    AppServices& services = AppServices::Current();
    auto start = ServiceCall::Make();
    co_await services.Start(start);
    if (!start->Succeeded()) {
        engine::Log::Debug("remote configuration: the app services did not start: " + start->error);
        co_return;
    }
    if (!services.IsSignedIn()) {
        auto signIn = ServiceCall::Make();
        co_await services.SignInAnonymously(signIn);
        if (!signIn->Succeeded()) {
            engine::Log::Debug("remote configuration: " + signIn->error);
            co_return;
        }
        // Set only when the sign-in happened here. If the player was already signed in it stays
        // false, and scene loads then start no fetch.
        initialized = true;
    }
    *ok = true;
}

engine::Sequence RemoteConfig::Run() {
    // Without a network the sign-in is skipped, but the subscription and the fetch still go ahead.
    // With one, a failed start or sign-in ends the sequence before subscribing.
    if (engine::Network::IsReachable()) {
        auto ok = std::make_shared<bool>(false);
        co_await InitializeRemoteConfigAsync(ok);
        if (!*ok) co_return;
    }
    // Subscribing comes before Fetch so that the first completion is not missed.
    fetchSubscription = AppServices::Current().SubscribeFetchCompleted([this] { ApplyRemoteSettings(); });
    Fetch();
}

void RemoteConfig::Fetch() { StartSequence(AppServices::Current().FetchConfig(nlohmann::json::object(), nlohmann::json::object())); }

void RemoteConfig::ApplyRemoteSettings() { ApplyValues(); }

void RemoteConfig::ApplyValues() {
    auto* manager = ads::AdsParametersManager::instance;
    if (!manager) return;
    // Without this check ReadValues would return plain defaults, and they would replace the limits
    // in force.
    if (!AppServices::Current().HasConfig()) {
        engine::Log::Debug("remote configuration: nothing fetched yet; the limits in force stay");
        return;
    }
    Parameters p = ReadValues();
    Sanitize(p);
    manager->SetParameters(p);
}

void RemoteConfig::OnSceneLoaded() {
    if (fetchOnSceneLoad && initialized) Fetch();
}

void RemoteConfig::OnDestroy() {
    alive.reset();
    // The callback holds a bare this pointer, so it must be withdrawn before the object goes. Zero
    // means Run never got as far as subscribing.
    if (fetchSubscription) AppServices::Current().UnsubscribeFetchCompleted(fetchSubscription);
    fetchSubscription = 0;
}

} // namespace ostrane::stagio::remoteconfig
