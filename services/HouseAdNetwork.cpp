/*
 * Checks that the settings allow house ads, then makes ad units that carry the server address and
 * app id. Start must succeed before units are created, because it sets appId and makes the view
 * they load through.
 */
#include "services/HouseAdNetwork.h"

#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "services/HouseAdUnit.h"
#include "services/HouseAdView.h"

HouseAdNetwork::HouseAdNetwork() { ReadAddress(); }

void HouseAdNetwork::ReadAddress() {
    // Trailing slashes go because request paths begin with one: "host//" becomes "host".
    baseUrl = engine::Settings::Get("research", "url");
    while (!baseUrl.empty() && baseUrl.back() == '/') baseUrl.pop_back();
}

void HouseAdNetwork::ValidateIntegration() {
    if (baseUrl.empty()) engine::Log::Warning("house ads: no ad server address ([research] url)");
}

// The address is read again here, so a setting changed since construction still counts.
void HouseAdNetwork::Start(const std::string& key) {
    ReadAddress();
    if (key.empty()) {
        if (onStartFailed) onStartFailed("no app id ([ads] app_id): ads are off");
        return;
    }
    if (baseUrl.empty()) {
        if (onStartFailed) onStartFailed("no ad server address ([research] url)");
        return;
    }
    appId = key;
    HouseAdView::Ensure();
    if (onStarted) onStarted();
}

std::unique_ptr<AdUnit> HouseAdNetwork::CreateInterstitial(const std::string& unitId) {
    return std::make_unique<HouseAdUnit>(baseUrl, appId, unitId, false);
}

std::unique_ptr<AdUnit> HouseAdNetwork::CreateRewarded(const std::string& unitId) {
    return std::make_unique<HouseAdUnit>(baseUrl, appId, unitId, true);
}
