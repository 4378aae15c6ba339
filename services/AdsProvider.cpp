/*
 * Decides whether an ad may show and passes allowed requests to the AdsInitializer on the same
 * node. StartAd leads through ShowAd and AllowAds to ShowAdAlways, which itself checks no limits.
 * Awake hooks into the initializer so that both ads load once the network is up and a granted
 * reward reaches the stored callback. The cooldown rests on the count and close time kept by the
 * initializer, which a long absence resets.
 */
#include "services/AdsProvider.h"

#include <cmath>
#include <utility>

#include "engine/core/Node.h"
#include "services/DuplicateNode.h"
#include "engine/core/Time.h"
#include "services/AdsInitializer.h"

namespace ostrane::stagio::ads {

void to_json(nlohmann::ordered_json& j, const AdsProvider::AdsParameters& p) {
    j = nlohmann::ordered_json{{"servingEnabled", p.servingEnabled},
                               {"cooldown", p.cooldown},
                               {"coolDownMultiplier", p.coolDownMultiplier},
                               {"maxCooldown", p.maxCooldown},
                               {"minAdShowTime", p.minAdShowTime}};
}

void from_json(const nlohmann::ordered_json& j, AdsProvider::AdsParameters& p) {
    if (!j.is_object()) throw nlohmann::json::type_error::create(302, "the record is not an object", &j);
    // The kind is checked by hand because get<float>() would take true as 1. Members read before a
    // throw have already been written to p.
    auto number = [&j](const char* key, float& out) {
        if (!j.contains(key)) return;
        if (!j[key].is_number()) throw nlohmann::json::type_error::create(302, std::string(key) + " is not a number", &j);
        out = j[key].get<float>();
    };
    if (j.contains("servingEnabled")) p.servingEnabled = j.at("servingEnabled").get<bool>();
    number("cooldown", p.cooldown);
    number("coolDownMultiplier", p.coolDownMultiplier);
    number("maxCooldown", p.maxCooldown);
    number("minAdShowTime", p.minAdShowTime);
}

void AdsProvider::StartAd(bool rewarded, RewardedCallback onCompleteRewarded) {
    if (instance) instance->ShowAd(rewarded, std::move(onCompleteRewarded));
}

void AdsProvider::ShowAd(bool rewarded, RewardedCallback onCompleteRewarded) {
    if (AllowAds(rewarded)) ShowAdAlways(rewarded, std::move(onCompleteRewarded));
}

void AdsProvider::ShowAdAlways(bool rewarded, RewardedCallback onCompleteRewarded) {
    if (!adsInitializer) return;
    if (!rewarded) {
        adsInitializer->ShowInterstitial();
    } else {
        adsInitializer->ShowRewarded();
        onCompleteRewardedWatch = std::move(onCompleteRewarded);
    }
}

bool AdsProvider::isRewardedReady() {
    return AdsInitializer::instance && AdsInitializer::instance->IsRewardedReady();
}

// With cooldown 5, multiplier 1.5 and maximum 10, the pauses after 0, 1 and 2 ads are 5, 7.5 and
// 10 (11.25 cut). A product that overflows to infinity also gives the maximum.
float AdsProvider::cooldownToUse() const {
    const int shown = adsInitializer ? adsInitializer->adsShowedCount() : 0;
    const float product = m_adsParameters.cooldown * std::pow(m_adsParameters.coolDownMultiplier, static_cast<float>(shown));
    return product < m_adsParameters.maxCooldown ? product : m_adsParameters.maxCooldown;
}

bool AdsProvider::AllowAds(bool rewarded) const {
    if (!m_adsParameters.servingEnabled || !adsInitializer) return false;
    // Rewarded videos skip the time rules, yet their close restarts the interstitial cooldown.
    if (rewarded) return adsInitializer->IsRewardedReady();
    if (!adsInitializer->IsInterstitialReady()) return false;
    const float now = AdsInitializer::GameClock();
    const float last = adsInitializer->lastAdTimestamp();
    // With the defaults the first interstitial may show after 60 seconds; after a close at 400 the
    // next may show from 700.
    if (last <= 0.0f && now > m_adsParameters.minAdShowTime * MINUTES_TO_SECONDS) return true;
    return now - last >= cooldownToUse() * MINUTES_TO_SECONDS;
}

void AdsProvider::LoadAds() {
    if (!adsInitializer) return;
    adsInitializer->LoadInterstitial();
    adsInitializer->LoadRewarded();
}

void AdsProvider::Awake() {
    if (instance && instance != this) {
        DuplicateNode::Destroy(*this);
        return;
    }
    instance = this;
    adsInitializer = GetNode().GetComponent<AdsInitializer>();
    if (!adsInitializer) return;
    // EnableAds calls the handlers present at that moment, so they must be added before the
    // network starts.
    adsInitializer->onInitialize.push_back([this] { LoadAds(); });
    adsInitializer->onCompleteRewardedWatch.push_back([this] {
        if (onCompleteRewardedWatch) onCompleteRewardedWatch(true);
    });
}

void AdsProvider::OnApplicationFocus(bool focused) {
    const auto now = wallClock ? wallClock() : std::chrono::system_clock::now();
    if (!focused) {
        lostFocusTimestamp = now;
        initLostFocus = true;
        return;
    }
    // Without a recorded loss the timestamp is still the epoch and the absence would look decades
    // long.
    if (!initLostFocus) return;
    const double away = std::chrono::duration<double>(now - lostFocusTimestamp).count();
    // The limit is 1200 seconds; exactly that does not reset.
    if (away > AD_COUNTER_RESET * MINUTES_TO_SECONDS && adsInitializer) adsInitializer->ResetAdsCount();
}

void AdsProvider::OnDestroy() {
    if (instance == this) instance = nullptr;
}

} // namespace ostrane::stagio::ads
