#pragma once
// ---------------------------------------------------------------------------
// AppServices: the app-services role (start-up, anonymous sign-in, remote
// configuration, analytics events, crash reports) behind one small
// interface, so the components never see how or where it is served.
//
//   auto call = ServiceCall::Make();
//   co_await AppServices::Current().Start(call);      // inside a component's Sequence
//   if (!call->Succeeded()) engine::Log::Debug(call->error);
//
// Operations are Sequences: await them from a sequence of a component (they
// end with it). Everything runs on the main thread. Current() is the one the
// settings choose (ResearchAppServices); Use() replaces it.
// ---------------------------------------------------------------------------
#include <functional>
#include <map>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/Sequence.h"
#include "services/ServiceCall.h"

class AppServices {
public:
    virtual ~AppServices() = default;

    // --- Start-up and sign-in --------------------------------------------------
    virtual engine::Sequence Start(std::shared_ptr<ServiceCall> call) = 0;
    virtual bool IsSignedIn() const = 0;
    virtual std::string PlayerId() const = 0;
    // A sign-in already under way is joined, not repeated.
    virtual engine::Sequence SignInAnonymously(std::shared_ptr<ServiceCall> call) = 0;

    // --- Remote configuration -----------------------------------------------------
    // Fetches the app configuration; the fetch-completed subscribers are told
    // when it ends, whether it succeeded or not.
    virtual engine::Sequence FetchConfig(nlohmann::json userAttributes, nlohmann::json appAttributes) = 0;
    // A value of the current app configuration; the fallback for a missing
    // key or one of another kind.
    virtual bool GetBool(const std::string& key, bool fallback) const = 0;
    virtual float GetFloat(const std::string& key, float fallback) const = 0;
    // Whether any fetch of this run brought a configuration.
    virtual bool HasConfig() const = 0;

    int SubscribeFetchCompleted(std::function<void()> handler);
    void UnsubscribeFetchCompleted(int subscription);

    // --- Analytics and crash reports ------------------------------------------------
    virtual engine::Sequence RecordEvent(std::string name, nlohmann::json parameters, std::shared_ptr<ServiceCall> call) = 0;
    // Succeeds only when the server answered that it stored the report.
    virtual engine::Sequence SendCrashReport(std::string report, std::shared_ptr<ServiceCall> call) = 0;

    static AppServices& Current();
    // nullptr: back to the one the settings choose, made afresh on next use.
    static void Use(std::unique_ptr<AppServices> services);

protected:
    void RaiseFetchCompleted();

private:
    std::map<int, std::function<void()>> fetchCompleted;
    int nextSubscription = 1;
    static inline std::unique_ptr<AppServices> current;
};
