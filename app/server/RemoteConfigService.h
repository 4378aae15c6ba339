#pragma once
// ---------------------------------------------------------------------------
// RemoteConfigService: GET /services/v1/config, for a signed-in player: the
// five ad keys as one JSON object, read from remote-config.json in the data
// folder on every request (so a researcher's edit counts at once), with the
// default for every key that is missing or of the wrong kind:
//   interstitialEnabled true, interstitialCooldown 5,
//   interstitialCooldownMultiplier 1, interstitialMaxCooldown 10,
//   minAdShowTime 1
// A file that is missing gives the defaults; one that is not a JSON object
// gives them too, with one log line.
// ---------------------------------------------------------------------------
#include <filesystem>

#include <nlohmann/json.hpp>

#include "app/server/HttpRoute.h"

class AppServicesStore;

class RemoteConfigService {
public:
    static constexpr const char* fileName = "remote-config.json";

    RemoteConfigService(AppServicesStore& store, std::filesystem::path dataDir) : store(store), dataDir(std::move(dataDir)) {}
    HttpReply Handle(const HttpRequest& request);

    // The configuration the file gives (defaults filled in).
    nlohmann::json Read() const;

private:
    AppServicesStore& store;
    std::filesystem::path dataDir;
};
