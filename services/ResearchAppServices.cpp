/*
 * Talks to the research server over HTTP for sign-in, configuration, analytics events and crash
 * reports. Start has to succeed before the other operations send anything, and events and crash
 * reports also need the token that a sign-in leaves behind. Operations that take a ServiceCall set
 * its error first and isDone last, whichever path they take, so a waiter that sees isDone can rely
 * on the error. The configuration is kept as one JSON object, from which the getters read until a
 * later fetch or a changed address replaces it.
 */
#include "services/ResearchAppServices.h"

#include <cmath>
#include <utility>

#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "engine/net/WebRequest.h"

namespace {

std::string Failure(const engine::WebRequest& r) { return r.error.empty() ? std::string("unexpected answer") : r.error; }

} // namespace

ResearchAppServices::ResearchAppServices() { ReadAddress(); }

void ResearchAppServices::ReadAddress() {
    std::string url = engine::Settings::Get("research", "url");
    while (!url.empty() && url.back() == '/') url.pop_back();
    if (url == baseUrl) return;
    // Another server: what the old one gave does not hold there.
    baseUrl = std::move(url);
    playerId.clear();
    token.clear();
    config = nlohmann::json::object();
    hasConfig = false;
}

// Parsing runs without exceptions: a malformed body gives a discarded value, which is no object,
// so the result is false. {"stored": 1} is false too, since only a JSON boolean counts.
bool ResearchAppServices::Stored(const std::string& body) {
    const auto j = nlohmann::json::parse(body, nullptr, false);
    return j.is_object() && j.contains("stored") && j["stored"].is_boolean() && j["stored"].get<bool>();
}

engine::Sequence ResearchAppServices::Start(std::shared_ptr<ServiceCall> call) {
    ReadAddress();
    if (baseUrl.empty()) call->error = "no server address ([research] url)";
    else started = true;
    call->isDone = true;
    co_return;
}

engine::Sequence ResearchAppServices::SignInAnonymously(std::shared_ptr<ServiceCall> call) {
    // Without a successful Start there may be no address to send to, so the call ends with an
    // error and no request.
    if (!started) {
        call->error = "the app services are not started";
        call->isDone = true;
        co_return;
    }
    // A second caller during a sign-in sends no request of its own but waits for the first and
    // takes over its error. The local copy keeps that call alive even if signIn is pointed at a
    // newer one before this coroutine resumes.
    if (signIn && !signIn->isDone) {
        const auto joined = signIn;
        auto wait = engine::WaitUntil([joined] { return joined->isDone; });
        co_await wait;
        call->error = joined->error;
        call->isDone = true;
        co_return;
    }
    signIn = call;
    auto request = engine::WebRequest::Post(baseUrl + "/services/v1/signin", "{}", {{"Content-Type", "application/json"}});
    co_await request;
    if (!request->Succeeded()) {
        call->error = "sign-in failed: " + Failure(*request);
    } else {
        const auto j = nlohmann::json::parse(request->body, nullptr, false);
        // Both values are checked before either is stored, so a bad answer leaves the earlier
        // player id and token as they were. An empty token is refused because IsSignedIn judges by
        // the token alone.
        if (j.is_object() && j.contains("playerId") && j["playerId"].is_string() && j.contains("token") &&
            j["token"].is_string() && !j["token"].get<std::string>().empty()) {
            playerId = j["playerId"].get<std::string>();
            token = j["token"].get<std::string>();
        } else {
            call->error = "sign-in failed: the answer holds no player id and token";
        }
    }
    call->isDone = true;
}

// The attributes are not sent. A failed fetch keeps the previous configuration, and
// RaiseFetchCompleted runs on every path, so listeners also hear of a fetch that brought nothing.
engine::Sequence ResearchAppServices::FetchConfig(nlohmann::json, nlohmann::json) {
    if (started) {
        auto request = engine::WebRequest::Get(baseUrl + "/services/v1/config", {{"Authorization", "Bearer " + token}});
        co_await request;
        if (!request->Succeeded()) {
            engine::Log::Debug("remote configuration: fetch failed: " + Failure(*request));
        } else {
            auto j = nlohmann::json::parse(request->body, nullptr, false);
            if (j.is_object()) {
                config = std::move(j);
                hasConfig = true;
            }
            else engine::Log::Warning("remote configuration: the answer is not a JSON object; the values stay as they were");
        }
    } else {
        engine::Log::Debug("remote configuration: fetch failed: the app services are not started");
    }
    RaiseFetchCompleted();
}

// A value of another type counts as missing: for a key holding 1 or "true" the fallback is
// returned.
bool ResearchAppServices::GetBool(const std::string& key, bool fallback) const {
    const auto it = config.find(key);
    return it != config.end() && it->is_boolean() ? it->get<bool>() : fallback;
}

// Integers are numbers too, so 3 is returned as 3.0f, while the string "3" gives the fallback.
float ResearchAppServices::GetFloat(const std::string& key, float fallback) const {
    const auto it = config.find(key);
    return it != config.end() && it->is_number() ? it->get<float>() : fallback;
}

engine::Sequence ResearchAppServices::RecordEvent(std::string name, nlohmann::json parameters, std::shared_ptr<ServiceCall> call) {
    if (!started || token.empty()) {
        call->error = "analytics: not started or not signed in";
        call->isDone = true;
        co_return;
    }
    // A braced list of pairs that each start with a string becomes a JSON object, not an array.
    const nlohmann::json body = {{"name", std::move(name)}, {"parameters", std::move(parameters)}};
    auto request = engine::WebRequest::Post(baseUrl + "/services/v1/events", body.dump(),
                                            {{"Content-Type", "application/json"}, {"Authorization", "Bearer " + token}});
    co_await request;
    if (!request->Succeeded()) call->error = "analytics event not sent: " + Failure(*request);
    else if (!Stored(request->body)) call->error = "analytics event not sent: the server did not store it";
    call->isDone = true;
}

engine::Sequence ResearchAppServices::SendCrashReport(std::string report, std::shared_ptr<ServiceCall> call) {
    if (!started || token.empty()) {
        call->error = "crash report: not started or not signed in";
        call->isDone = true;
        co_return;
    }
    // The report goes out as plain text, not wrapped in JSON, and is moved into the request, so it
    // must not be read after this.
    auto request = engine::WebRequest::Post(baseUrl + "/services/v1/crash-reports", std::move(report),
                                            {{"Content-Type", "text/plain; charset=utf-8"}, {"Authorization", "Bearer " + token}});
    co_await request;
    if (!request->Succeeded()) call->error = "crash report not sent: " + Failure(*request);
    else if (!Stored(request->body)) call->error = "crash report not sent: the server did not store it";
    call->isDone = true;
}
