/*
 * Makes up a random player id and token and hands the store only the token's digest, so this reply
 * alone carries the token itself.
 */
#include "app/server/SignInService.h"

#include <nlohmann/json.hpp>

#include "app/server/AppServicesAuth.h"
#include "app/server/AppServicesStore.h"

HttpReply SignInService::Handle(const HttpRequest&) {
    const std::string player = AppServicesAuth::RandomHex(16);
    const std::string token = AppServicesAuth::RandomHex(32);
    if (!store.AddPlayer(player, AppServicesAuth::TokenDigest(token))) return AppServicesAuth::Error(500, "not stored");
    return AppServicesAuth::Json(nlohmann::json{{"playerId", player}, {"token", token}}.dump());
}
