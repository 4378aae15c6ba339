/*
 * Gets a token over HTTP and keeps replacing it from a timer. Authenticate stores the address and
 * key, fetches the first token on a worker and arms the timer; each timer callback then renews and
 * arms the next one. Address, key, token and counters are shared between these threads under one
 * mutex, which is released during the request, so GetAccessToken does not wait for the network.
 */
#include "toolbox/speech/Authentication.h"

#include <algorithm>
#include <stdexcept>

#include "engine/core/Log.h"
#include "toolbox/speech/SpeechSettings.h"

namespace CognitiveServicesTTS {

Authentication::Authentication() : client(ostrane::SpeechSettings::Client()) {}

// The callback uses this object, so the timer is cancelled while all members still exist.
Authentication::~Authentication() { accessTokenRenewer.Cancel(); }

std::string Authentication::HttpClientPost(const std::string& accessUri, const std::string& key) const {
    engine::HttpClient::Request request;
    request.method = "POST";
    request.url = accessUri;
    request.headers = {{"Ocp-Apim-Subscription-Key", key}};
    engine::HttpClient::Response r = client.Send(request);
    engine::Log::Info(std::string("Authentication Response status code: [") +
                      engine::HttpClient::StatusName(r.status) + "]");
    if (!r.Succeeded()) throw std::runtime_error("token request failed: " + r.error);
    // An empty answer counts as a failure even with a success status; otherwise it would replace a
    // working token.
    if (r.body.empty()) throw std::runtime_error("token request failed: the answer holds no token");
    return r.body;
}

std::future<std::string> Authentication::Authenticate(const std::string& issueTokenUri, const std::string& key) {
    {
        std::lock_guard lock(mutex);
        AccessUri = issueTokenUri;
        apiKey = key;
    }
    // The task uses this object, so the object must live until the future is ready. A failed
    // request throws before Arm, and the future carries the exception.
    return std::async(std::launch::async, [this] {
        std::string uri, k;
        {
            std::lock_guard lock(mutex);
            uri = AccessUri;
            k = apiKey;
        }
        std::string token = HttpClientPost(uri, k);
        {
            std::lock_guard lock(mutex);
            accessToken = token;
            nextRetry = retryPause;
        }
        Arm(renewInterval);
        return token;
    });
}

std::string Authentication::GetAccessToken() const {
    std::lock_guard lock(mutex);
    return accessToken;
}

bool Authentication::RenewAccessToken() {
    std::string uri, k;
    {
        std::lock_guard lock(mutex);
        uri = AccessUri;
        k = apiKey;
    }
    try {
        std::string token = HttpClientPost(uri, k);
        std::lock_guard lock(mutex);
        accessToken = std::move(token);
        ++renewals;
        nextRetry = retryPause;
    } catch (const std::exception& e) {
        engine::Log::Warning(std::string("Failed renewing access token. Details: ") + e.what());
        // Leaving the try block has released any lock taken there, so the mutex can be locked
        // again.
        std::lock_guard lock(mutex);
        ++failedRenewals;
        return false;
    }
    engine::Log::Info("Speech service access token renewed");
    return true;
}

void Authentication::OnTokenExpiredCallback() {
    const bool renewed = RenewAccessToken();
    std::chrono::milliseconds delay = renewInterval;
    if (!renewed) {
        std::lock_guard lock(mutex);
        // nextRetry is 0 until a first success, and doubling 0 would retry without a pause.
        if (nextRetry.count() <= 0) nextRetry = retryPause;
        delay = std::min(nextRetry, renewInterval);
        // With the default times, failures in a row wait 15, 30, 60, 120, 240 and 480 seconds,
        // then 540 each time. A success sets the pause back to retryPause.
        nextRetry = std::min(nextRetry * 2, renewInterval);
    }
    try {
        Arm(delay);
    } catch (const std::exception& e) {
        // Caught here so that it does not leave the timer's callback. No further renewal is
        // scheduled until something arms the timer again.
        engine::Log::Error(std::string("Failed to reschedule the timer to renew access token. Details: ") + e.what());
    }
}

void Authentication::Arm(std::chrono::milliseconds delay) {
    accessTokenRenewer.Arm(delay, [this] { OnTokenExpiredCallback(); });
}

int Authentication::RenewalCount() const {
    std::lock_guard lock(mutex);
    return renewals;
}

int Authentication::FailedRenewalCount() const {
    std::lock_guard lock(mutex);
    return failedRenewals;
}

} // namespace CognitiveServicesTTS
