#pragma once
// POST /services/v1/crash-reports, for a signed-in player: one crash report
// (plain text, at most the server's largest body), answered {"stored": true}
// once it is on disk; the game deletes its copy only then.
#include <cstddef>

#include "app/server/HttpRoute.h"

class AppServicesStore;

class CrashReportService {
public:
    CrashReportService(AppServicesStore& store, std::size_t maxBody) : store(store), maxBody(maxBody) {}
    HttpReply Handle(const HttpRequest& request);

private:
    AppServicesStore& store;
    std::size_t maxBody;
};
