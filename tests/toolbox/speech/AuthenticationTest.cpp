// Token renewal: a renewed token is what the next request sends; a failed
// renewal keeps the old token and is retried; readers never see a torn
// value while the renewal thread writes.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <set>
#include <thread>

#include "engine/core/Log.h"
#include "tests/toolbox/speech/SpeechServerFixture.h"
#include "toolbox/speech/Authentication.h"
#include "toolbox/speech/Synthesize.h"

using namespace CognitiveServicesTTS;
using namespace std::chrono_literals;

namespace {

// The server, its Base() address and the key come from the fixture; the tests reach renewal only
// through short intervals and polling, since it runs on its own thread.
class AuthenticationTest : public SpeechServerFixture {
protected:
    std::string Uri() const { return Base() + "/sts/v1.0/issueToken"; }

    // Polls every 5 ms because the counters change on another thread. The condition is tested
    // before the deadline, so one that already holds passes whatever the limit; false means the
    // time ran out.
    template <class P> static bool WaitFor(P done, std::chrono::milliseconds limit = 5000ms) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            std::this_thread::sleep_for(5ms);
        }
        return true;
    }
};

} // namespace

TEST_F(AuthenticationTest, TheRenewedTokenIsSeenByTheNextRequest) {
    Authentication auth;
    // At 100 ms, two renewals fit easily into the 5 s that WaitFor allows.
    auth.renewInterval = 100ms;
    const std::string first = auth.Authenticate(Uri(), key).get();
    EXPECT_EQ(auth.GetAccessToken(), first);
    ASSERT_TRUE(WaitFor([&] { return auth.RenewalCount() >= 2; }));
    const std::string renewed = auth.GetAccessToken();
    EXPECT_NE(renewed, first);
    EXPECT_EQ(renewed.size(), 64u);

    Synthesize::InputOptions o;
    o.RequestUri = Base() + "/cognitiveservices/v1";
    o.Text = "Renewed.";
    // Read again instead of reusing `renewed`: another renewal may have come in between.
    o.AuthorizationToken = "Bearer " + auth.GetAccessToken();
    Synthesize synth;
    const auto r = synth.Speak(nullptr, o).get();
    EXPECT_TRUE(r.Succeeded()) << r.error;
}

TEST_F(AuthenticationTest, AFailedRenewalKeepsTheOldTokenAndRetriesSooner) {
    std::vector<std::string> lines;
    std::mutex linesMutex;
    // The sink may be called from the renewal thread, so the lines are collected under a mutex.
    auto previous = engine::Log::SetSink([&](engine::Log::Level, std::string_view line) {
        std::lock_guard lock(linesMutex);
        lines.emplace_back(line);
    });
    {
        // The inner block destroys auth before the sink is put back and the lines are read.
        Authentication auth;
        auth.renewInterval = 2000ms;   // a regular renewal would not come within the test
        // With doubling pauses the second and third failures come about 30 and 90 ms after the
        // first, well within the 1500 ms wait, which itself ends before a regular renewal at 2000
        // ms.
        auth.retryPause = 30ms;
        const std::string first = auth.Authenticate(Uri(), key).get();
        server->Stop();
        auth.OnTokenExpiredCallback();   // as the timer would: the service is gone
        EXPECT_EQ(auth.GetAccessToken(), first);
        EXPECT_EQ(auth.FailedRenewalCount(), 1);
        // Retried after 30, 60, 120 ms... while the service stays away.
        ASSERT_TRUE(WaitFor([&] { return auth.FailedRenewalCount() >= 3; }, 1500ms));
        EXPECT_EQ(auth.GetAccessToken(), first);
        EXPECT_EQ(auth.RenewalCount(), 0);
    }
    engine::Log::SetSink(previous);
    std::lock_guard lock(linesMutex);
    bool logged = false;
    for (const std::string& l : lines) {
        logged = logged || l.find("Failed renewing access token. Details: ") != std::string::npos;
        // No log line may contain the subscription key, not even one that reports a failure.
        EXPECT_EQ(l.find(key), std::string::npos) << l;
    }
    EXPECT_TRUE(logged);
}

TEST_F(AuthenticationTest, ReadersNeverSeeATornToken) {
    Authentication auth;
    auth.renewInterval = 1ms;
    const std::string first = auth.Authenticate(Uri(), key).get();
    std::set<std::string> seen;
    const auto end = std::chrono::steady_clock::now() + 400ms;
    while (std::chrono::steady_clock::now() < end) {
        const std::string t = auth.GetAccessToken();
        // A torn read would show as a wrong length or a character outside lowercase hex; ASSERT
        // ends the loop at the first one.
        ASSERT_EQ(t.size(), 64u);
        ASSERT_EQ(t.find_first_not_of("0123456789abcdef"), std::string::npos);
        seen.insert(t);
    }
    EXPECT_GT(seen.size(), 2u);   // the token did change under the reader
}

TEST_F(AuthenticationTest, NoServiceFailsTheFirstToken) {
    // Built before Stop, so the address does not depend on what Base() gives for a stopped server.
    const std::string uri = Uri();
    server->Stop();
    Authentication auth;
    auto token = auth.Authenticate(uri, key);
    // The failure travels in the future: Authenticate itself must return normally, and get()
    // throws.
    EXPECT_THROW(token.get(), std::runtime_error);
}
