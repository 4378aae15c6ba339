/*
 * Maps six routes onto five service objects, which share one store, the data folder and the body
 * limit as each needs them. AddTo wraps every service in a handler that calls its Handle and turns
 * a std::exception into a logged 500 reply. It has to run before the server starts.
 */
#include "app/server/AppServicesRoutes.h"

#include <exception>

#include "app/server/AppServicesAuth.h"
#include "app/server/ResearchServer.h"
#include "engine/core/Log.h"

namespace {
// A handler must not throw: an unexpected failure is a 500.
template <class Service> HttpRoute Route(const char* method, const char* path, Service& service) {
    // The service is captured by reference, so the AppServicesRoutes object that owns it must
    // outlive every call of this handler.
    return {method, path, [&service](const HttpRequest& r) {
                try {
                    return service.Handle(r);
                } catch (const std::exception& e) {
                    engine::Log::Error(std::string("app services: ") + e.what());
                    return AppServicesAuth::Error(500, "failed");
                }
            }};
}
} // namespace

AppServicesRoutes::AppServicesRoutes(AppServicesStore& store, const std::filesystem::path& dataDir, std::size_t maxBody)
    : signIn(store), config(store, dataDir), events(store, maxBody), crashReports(store, maxBody), houseAds(dataDir) {}

void AppServicesRoutes::AddTo(ResearchServer& server) {
    server.AddRoute(Route("POST", "/services/v1/signin", signIn));
    server.AddRoute(Route("GET", "/services/v1/config", config));
    server.AddRoute(Route("POST", "/services/v1/events", events));
    server.AddRoute(Route("POST", "/services/v1/crash-reports", crashReports));
    server.AddRoute(Route("GET", "/ads/v1/creative", houseAds));
    server.AddRoute(Route("GET", "/ads/v1/image", houseAds));
}
