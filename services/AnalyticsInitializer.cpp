/*
 * Brings the app services up in order: start, sign in when needed, record one event, giving up at
 * the first failure.
 */
#include "services/AnalyticsInitializer.h"

#include <utility>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/platform/Platform.h"
#include "services/AppServices.h"

namespace ostrane::stagio {

void AnalyticsInitializer::Start() {
    if (initialized) return;
    // Static, and set before the sequence runs, so a second object's Start returns at once; a
    // failure leaves it set and nothing tries again.
    initialized = true;
    StartSequence(StartServices());
}

engine::Sequence AnalyticsInitializer::StartServices() {
    AppServices& services = AppServices::Current();
    // Each step gets its own ServiceCall, whose result is read only after the await ends.
    auto start = ServiceCall::Make();
    co_await services.Start(start);
    if (!start->Succeeded()) {
        engine::Log::Warning("analytics: the app services failed to start: " + start->error);
        co_return;
    }
    if (!services.IsSignedIn()) {
        auto signIn = ServiceCall::Make();
        co_await services.SignInAnonymously(signIn);
        if (!signIn->Succeeded()) {
            engine::Log::Debug("analytics: " + signIn->error);
            co_return;
        }
    }
    auto sent = ServiceCall::Make();
    nlohmann::json parameters = nlohmann::json::object();
    parameters["version"] = engine::Platform::VersionString();
    parameters["platform"] = engine::Platform::OperatingSystem();
    co_await services.RecordEvent("gameStarted", std::move(parameters), sent);
    if (!sent->Succeeded()) engine::Log::Debug(sent->error);
}

} // namespace ostrane::stagio
