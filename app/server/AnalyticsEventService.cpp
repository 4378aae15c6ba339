/*
 * Checks one event step by step and stores it for the player. The token comes first, so an unknown
 * caller gets 401 before the body is measured or parsed; each later check answers 400, and a
 * refused write 500.
 */
#include "app/server/AnalyticsEventService.h"

#include <nlohmann/json.hpp>

#include "app/server/AppServicesAuth.h"
#include "app/server/AppServicesStore.h"

HttpReply AnalyticsEventService::Handle(const HttpRequest& request) {
    const auto player = AppServicesAuth::Player(request, store);
    if (!player) return AppServicesAuth::Unauthorized();
    if (request.body.size() > maxBody) return AppServicesAuth::Error(400, "the event is too large");
    // With exceptions off, malformed text gives a discarded value, which is_object() turns away
    // below.
    const auto j = nlohmann::json::parse(request.body, nullptr, false);
    if (!j.is_object() || !j.contains("name") || !j["name"].is_string()) return AppServicesAuth::Error(400, "an event needs a name");
    const std::string name = j["name"].get<std::string>();
    if (name.empty() || name.size() > 100) return AppServicesAuth::Error(400, "an event name has 1 to 100 characters");
    nlohmann::json parameters = nlohmann::json::object();
    if (j.contains("parameters")) {
        if (!j["parameters"].is_object()) return AppServicesAuth::Error(400, "parameters must be an object");
        parameters = j["parameters"];
    }
    // Stays "{}" when the event has no parameters. dump() throws on a string that is not UTF-8.
    std::string text;
    try {
        text = parameters.dump();
    } catch (const nlohmann::json::exception&) {
        return AppServicesAuth::Error(400, "the parameters are not valid UTF-8");
    }
    if (!store.StoreEvent(*player, name, text)) return AppServicesAuth::Error(500, "not stored");
    return AppServicesAuth::Json(R"({"stored":true})");
}
