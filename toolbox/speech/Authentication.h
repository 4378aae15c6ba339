#pragma once
// ---------------------------------------------------------------------------
// Authentication: exchanges the speech service's subscription key for a
// short-lived access token and keeps it fresh: after the first token, a
// timer thread fetches a new one every RefreshTokenDuration minutes.
//
//   CognitiveServicesTTS::Authentication auth;
//   std::future<std::string> token = auth.Authenticate(tokenUri, key);
//   ...                                        // later, from any thread:
//   std::string current = auth.GetAccessToken();
//
// The token is written by the renewal thread and read by others, so it is
// kept under a lock: a reader sees either the old or the new token, never
// a mix. A renewal that fails (no answer, an error status) keeps the old
// token, is logged, and is retried after retryPause, doubling up to the
// regular renewal interval. Neither the key nor a token is ever logged.
// Destroying the object stops its renewals.
// ---------------------------------------------------------------------------
#include <chrono>
#include <future>
#include <mutex>
#include <string>

#include "engine/core/OneShotTimer.h"
#include "engine/net/HttpClient.h"

namespace CognitiveServicesTTS {

class Authentication {
public:
    static constexpr int RefreshTokenDuration = 9;   // minutes between renewals

    Authentication();
    ~Authentication();
    Authentication(const Authentication&) = delete;
    Authentication& operator=(const Authentication&) = delete;

    // Fetches the first token on a worker thread; the future holds it, or
    // throws std::runtime_error with the reason. On success the renewals start.
    std::future<std::string> Authenticate(const std::string& issueTokenUri, const std::string& apiKey);
    std::string GetAccessToken() const;

    // One token exchange (blocking the calling thread): the answer's body on
    // a 2xx answer; throws std::runtime_error otherwise.
    std::string HttpClientPost(const std::string& accessUri, const std::string& apiKey) const;

    // Fetches a new token now; on success it replaces the current one.
    // False (logged) when the exchange failed and the old token stays.
    bool RenewAccessToken();
    // The timer's callback: renews, then re-arms the timer for the next
    // renewal (sooner after a failure).
    void OnTokenExpiredCallback();

    // Renewal timing; tests shorten these.
    std::chrono::milliseconds renewInterval = std::chrono::minutes(RefreshTokenDuration);
    std::chrono::milliseconds retryPause = std::chrono::seconds(15);   // first retry after a failed renewal

    int RenewalCount() const;          // renewals that replaced the token
    int FailedRenewalCount() const;    // renewals that kept the old token

private:
    void Arm(std::chrono::milliseconds delay);

    mutable std::mutex mutex;   // guards every field below
    std::string AccessUri;
    std::string apiKey;
    std::string accessToken;
    std::chrono::milliseconds nextRetry{0};
    int renewals = 0;
    int failedRenewals = 0;

    engine::HttpClient client;
    engine::OneShotTimer accessTokenRenewer;   // last member: stopped before the rest goes
};

} // namespace CognitiveServicesTTS
