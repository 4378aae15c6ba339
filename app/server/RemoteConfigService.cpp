/*
 * Serves the ad settings to signed-in players. Handle checks the player, then Read starts from
 * built-in defaults and lays the file's values over them, so the reply has the same five keys
 * whatever the file holds.
 */
#include "app/server/RemoteConfigService.h"

#include <fstream>
#include <system_error>

#include "app/server/AppServicesAuth.h"
#include "engine/core/Log.h"

nlohmann::json RemoteConfigService::Read() const {
    nlohmann::json out = {{"interstitialEnabled", true},
                          {"interstitialCooldown", 5.0},
                          {"interstitialCooldownMultiplier", 1.0},
                          {"interstitialMaxCooldown", 10.0},
                          {"minAdShowTime", 1.0}};
    const auto file = dataDir / fileName;
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) return out;
    std::ifstream in(file);
    // With exceptions turned off, broken JSON gives a discarded value, which fails the object test
    // below like an array would.
    const auto j = nlohmann::json::parse(in, nullptr, false);
    if (!j.is_object()) {
        engine::Log::Warning("remote configuration: " + file.string() + " is not a JSON object; the defaults are served");
        return out;
    }
    // Walks the defaults, not the file, so unknown keys in the file are ignored.
    for (auto& [key, value] : out.items()) {
        const auto it = j.find(key);
        if (it == j.end()) continue;
        // An integer such as 5 is accepted where the default is 5.0.
        const bool fits = value.is_boolean() ? it->is_boolean() : it->is_number();
        if (fits) value = *it;
        else engine::Log::Warning("remote configuration: " + key + " in " + file.string() + " has the wrong kind; its default is served");
    }
    return out;
}

HttpReply RemoteConfigService::Handle(const HttpRequest& request) {
    if (!AppServicesAuth::Player(request, store)) return AppServicesAuth::Unauthorized();
    return AppServicesAuth::Json(Read().dump());
}
