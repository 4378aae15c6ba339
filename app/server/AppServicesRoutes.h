#pragma once
// ---------------------------------------------------------------------------
// AppServicesRoutes: the app-service and house-ad endpoints of the research
// server, registered on it before it starts:
//
//   AppServicesStore store;  store.Open(dataDir / AppServicesStore::fileName);
//   AppServicesRoutes routes(store, dataDir, maxBody);
//   routes.AddTo(server);
// ---------------------------------------------------------------------------
#include <cstddef>
#include <filesystem>

#include "app/server/AnalyticsEventService.h"
#include "app/server/CrashReportService.h"
#include "app/server/HouseAdService.h"
#include "app/server/RemoteConfigService.h"
#include "app/server/SignInService.h"

class ResearchServer;

class AppServicesRoutes {
public:
    AppServicesRoutes(AppServicesStore& store, const std::filesystem::path& dataDir, std::size_t maxBody);
    void AddTo(ResearchServer& server);

private:
    SignInService signIn;
    RemoteConfigService config;
    AnalyticsEventService events;
    CrashReportService crashReports;
    HouseAdService houseAds;
};
