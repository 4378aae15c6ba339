#pragma once
// ---------------------------------------------------------------------------
// AdsParametersManager: the ad limits' keeper. Cached masked under "AdPr";
// every record it is given (from the remote configuration) is put in force
// in the live AdsProvider and cached. Without a provider nothing is applied
// or cached.
// ---------------------------------------------------------------------------
#include <string>

#include "services/AdsProvider.h"
#include "services/ParametersManager.h"

namespace ostrane::stagio::ads {

class AdsParametersManager : public ParametersManager<AdsProvider::AdsParameters> {
public:
    static inline AdsParametersManager* instance = nullptr;   // the live one, for the remote configuration
    AdsProvider* adsProvider = nullptr;

    void SetParameters(const AdsProvider::AdsParameters& parameters) override;

    void Awake() override;
    void OnDestroy() override;

protected:
    std::string key() const override { return "AdPr"; }
    AdsProvider::AdsParameters emptyInstance() const override { return {}; }
};

} // namespace ostrane::stagio::ads
