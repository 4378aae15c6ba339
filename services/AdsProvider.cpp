#include "services/AdsProvider.h"

#include <utility>

void AdsProvider::StartAd(bool rewarded, RewardedCallback onCompleteRewarded) {
    if (instance) instance->ShowAd(rewarded, std::move(onCompleteRewarded));
}

void AdsProvider::ShowAd(bool /*rewarded*/, RewardedCallback /*onCompleteRewarded*/) {}

void AdsProvider::Awake() { instance = this; }

void AdsProvider::OnDestroy() {
    if (instance == this) instance = nullptr;
}
