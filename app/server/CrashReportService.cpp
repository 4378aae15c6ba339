/*
 * Takes one crash report: it finds the player first, refuses an empty or oversized body with 400,
 * and reports success only after the store accepted the bytes, otherwise 500.
 */
#include "app/server/CrashReportService.h"

#include "app/server/AppServicesAuth.h"
#include "app/server/AppServicesStore.h"

HttpReply CrashReportService::Handle(const HttpRequest& request) {
    const auto player = AppServicesAuth::Player(request, store);
    if (!player) return AppServicesAuth::Unauthorized();
    if (request.body.empty()) return AppServicesAuth::Error(400, "an empty report");
    if (request.body.size() > maxBody) return AppServicesAuth::Error(400, "the report is too large");
    if (!store.StoreCrashReport(*player, request.body)) return AppServicesAuth::Error(500, "not stored");
    return AppServicesAuth::Json(R"({"stored":true})");
}
