#include "services/AdsParametersManager.h"

namespace ostrane::stagio::ads {

void AdsParametersManager::Awake() {
    if (instance && instance != this) return;   // a second copy beside a live one does nothing
    instance = this;
    adsProvider = AdsProvider::instance;
    // The scene's record is the provider's until the cache says otherwise.
    if (adsProvider) loadedParameters = adsProvider->adsParameters();
    ParametersManager::Awake();
}

void AdsParametersManager::SetParameters(const AdsProvider::AdsParameters& parameters) {
    if (instance != this) return;
    if (adsProvider != AdsProvider::instance) adsProvider = AdsProvider::instance;   // the one found first is gone
    if (!adsProvider) return;
    adsProvider->adsParameters(parameters);
    ParametersManager::SetParameters(parameters);
}

void AdsParametersManager::OnDestroy() {
    if (instance == this) instance = nullptr;
}

} // namespace ostrane::stagio::ads
