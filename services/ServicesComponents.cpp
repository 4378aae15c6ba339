/*
 * Ties the names of the app-service components to their C++ classes in the engine's component
 * registry, and the names of their settable fields to the members that hold them. The strings are
 * independent of the C++ identifiers: renaming a class or member leaves the registered name as it
 * was, while changing a string changes the name that scene files must use.
 */
#include "services/ServicesComponents.h"

#include "engine/core/ComponentRegistry.h"
#include "services/AdsInitializer.h"
#include "services/AdsParametersManager.h"
#include "services/AdsProvider.h"
#include "services/AnalyticsInitializer.h"
#include "services/AttPermissionRequest.h"
#include "services/BreadcrumbLog.h"
#include "services/RemoteConfig.h"

void RegisterServicesComponents() {
    using namespace ostrane::stagio;
    engine::ComponentRegistry::Type<ads::AdsInitializer>("AdsInitializer").Field("verbose", &ads::AdsInitializer::verbose);
    engine::ComponentRegistry::Type<ads::AdsProvider>("AdsProvider");
    engine::ComponentRegistry::Type<ads::AdsParametersManager>("AdsParametersManager");
    engine::ComponentRegistry::Type<ads::AttPermissionRequest>("AttPermissionRequest");
    engine::ComponentRegistry::Type<remoteconfig::RemoteConfig>("RemoteConfig")
        .Field("fetchOnSceneLoad", &remoteconfig::RemoteConfig::fetchOnSceneLoad);
    engine::ComponentRegistry::Type<BreadcrumbLog>("BreadcrumbLog")
        .Field("attachOnStart", &BreadcrumbLog::attachOnStart)
        .Field("showTimeLog", &BreadcrumbLog::showTimeLog);
    engine::ComponentRegistry::Type<AnalyticsInitializer>("AnalyticsInitializer");
}
