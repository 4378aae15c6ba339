#pragma once
// ---------------------------------------------------------------------------
// ResearchAppServices: the app services as the research server offers them
// (settings [research] url; the research timeouts apply to every request):
//
//   POST /services/v1/signin          -> {"playerId": "...", "token": "..."}
//   GET  /services/v1/config          -> the app configuration, a JSON object
//   POST /services/v1/events          {"name": "...", "parameters": {...}}
//   POST /services/v1/crash-reports   the report text
//
// Every request but the sign-in carries "Authorization: Bearer <token>". The
// player id and token live for the run only; they are never logged or
// stored. Start reads the address again and fails when none is set.
// ---------------------------------------------------------------------------
#include <memory>
#include <string>

#include "services/AppServices.h"

class ResearchAppServices : public AppServices {
public:
    ResearchAppServices();   // reads the server address from the settings

    engine::Sequence Start(std::shared_ptr<ServiceCall> call) override;
    bool IsSignedIn() const override { return !token.empty(); }
    std::string PlayerId() const override { return playerId; }
    engine::Sequence SignInAnonymously(std::shared_ptr<ServiceCall> call) override;
    engine::Sequence FetchConfig(nlohmann::json userAttributes, nlohmann::json appAttributes) override;
    bool GetBool(const std::string& key, bool fallback) const override;
    float GetFloat(const std::string& key, float fallback) const override;
    bool HasConfig() const override { return hasConfig; }
    engine::Sequence RecordEvent(std::string name, nlohmann::json parameters, std::shared_ptr<ServiceCall> call) override;
    engine::Sequence SendCrashReport(std::string report, std::shared_ptr<ServiceCall> call) override;

    const std::string& BaseUrl() const { return baseUrl; }
    // The answers' "stored": true, which the server gives once a record is on disk.
    static bool Stored(const std::string& body);

private:
    void ReadAddress();   // the settings' address; a new one forgets the old server's player and configuration
    std::string baseUrl;
    bool started = false;
    std::string playerId;
    std::string token;
    nlohmann::json config = nlohmann::json::object();   // the last configuration fetched
    bool hasConfig = false;
    std::shared_ptr<ServiceCall> signIn;                // the sign-in under way, if any
};
