#pragma once
// ---------------------------------------------------------------------------
// HouseAdNetwork: the ad network of this platform: the research team's own
// ads, served by the research server (settings [research] url) from the
// creatives a researcher puts in its data folder (see app/server/README.md).
// Start fails with an empty app key ([ads] app_id), which keeps ads off, and
// without a server address.
// ---------------------------------------------------------------------------
#include <memory>
#include <string>

#include "services/AdNetwork.h"

class HouseAdNetwork : public AdNetwork {
public:
    HouseAdNetwork();   // reads the server address from the settings

    void ValidateIntegration() override;
    void Start(const std::string& appId) override;
    std::unique_ptr<AdUnit> CreateInterstitial(const std::string& unitId) override;
    std::unique_ptr<AdUnit> CreateRewarded(const std::string& unitId) override;

private:
    void ReadAddress();
    std::string baseUrl;
    std::string appId;
};
