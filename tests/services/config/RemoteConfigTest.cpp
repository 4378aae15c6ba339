// The ad limits from the research server's remote configuration, their
// masked cache under "AdPr", and what a restart without network starts with.
#include "tests/services/ServicesFixture.h"

#include <cmath>
#include <limits>

#include "services/LocalSave.h"
#include "services/RemoteConfig.h"
#include "toolbox/storage/Bond.h"

namespace svc {
namespace {

using ostrane::stagio::remoteconfig::RemoteConfig;
using ostrane::toolbox::network::Bond;

// Each test sets up an answer or a cache, builds the ad node and compares the parameters in force.
// `configRequests` counts over the whole test and Restart does not reset it, so expected counts
// are totals.
class RemoteConfigTest : public ServicesTest {
protected:
    // The first scene's ad node with the remote configuration on it.
    static RemoteConfig* MakeNode(bool fetchOnSceneLoad = false) {
        engine::Node* n = MakeAdsNode();
        auto* rc = n->AddComponent<RemoteConfig>();
        rc->fetchOnSceneLoad = fetchOnSceneLoad;
        return rc;
    }
    // Ends the run and starts the next one on the same preferences store.
    static void Restart() {
        // The loop goes down before the service and ad backends are detached and the scene is
        // replaced. Prefs stays open, which is what carries the "AdPr" cache into the next run.
        engine::Loop::Shutdown();
        AppServices::Use(nullptr);
        AdNetwork::Use(nullptr);
        engine::SceneManager::SetActive(std::make_unique<engine::Scene>("ServicesTest"));
    }
    static Parameters InForce() { return AdsProvider::instance->adsParameters(); }
    bool Fetched(int count = 1) {
        // A counted request does not yet mean an answer received, so waiting on the counter alone
        // would let a test read the old parameters.
        const bool asked = RunUntil([this, count] { return configRequests.load() >= count; }, 5.0);
        // The answer has arrived, and its sequence has applied it, once nothing is in flight.
        const bool answered = RunUntil([] { return engine::WebService::Instance()->InFlight() == 0; }, 5.0);
        engine::Loop::Step(1.0f / 30.0f);
        return asked && answered;
    }
};

Parameters With(float cooldown, bool serving = true) {
    Parameters p;
    p.cooldown = cooldown;
    p.servingEnabled = serving;
    return p;
}

TEST_F(RemoteConfigTest, OnlyACooldownGivesTheDefaultsForTheOtherFour) {
    WriteRemoteConfig({{"interstitialCooldown", 3}});
    RemoteConfig* rc = MakeNode();
    ASSERT_TRUE(Fetched());
    EXPECT_EQ(InForce(), With(3.0f));
    EXPECT_TRUE(rc->initialized);   // it signed the player in itself
}

TEST_F(RemoteConfigTest, TheCacheIsMaskedAndARestartWithoutNetworkStartsWithIt) {
    WriteRemoteConfig({{"interstitialCooldown", 3}, {"interstitialEnabled", false}});
    MakeNode();
    ASSERT_TRUE(Fetched());
    ASSERT_EQ(InForce(), With(3.0f, false));

    const std::string stored = engine::Prefs::GetString("AdPr");
    const std::string json = R"({"servingEnabled":false,"cooldown":3.0,"coolDownMultiplier":1.0,"maxCooldown":10.0,"minAdShowTime":1.0})";
    EXPECT_NE(stored, json);
    EXPECT_EQ(stored.size(), json.size());
    // Switch undoes its own masking, and the unreadable-cache test below uses the same call to
    // produce masked text.
    EXPECT_EQ(Bond::Switch(stored), json);

    Restart();
    // Both settings are made before the node, so nothing it asks for can reach the test server.
    // Serving is on by default, so finding it off right after creation shows that the cache was
    // read.
    engine::Network::overrideReachable = false;
    engine::Settings::Set("research", "url", "http://127.0.0.1:9");
    MakeNode();
    EXPECT_EQ(InForce(), With(3.0f, false));   // from the cache at creation
    Wait(2.0);
    EXPECT_EQ(InForce(), With(3.0f, false));   // a fetch that reached nobody changes nothing
    EXPECT_EQ(configRequests.load(), 1);
}

TEST_F(RemoteConfigTest, FirstStartPutsTheDefaultsInForceAndCachesThemAtOnce) {
    ASSERT_FALSE(engine::Prefs::HasKey("AdPr"));
    MakeAdsNode();
    EXPECT_EQ(InForce(), Parameters{});
    ASSERT_TRUE(engine::Prefs::HasKey("AdPr"));
    Parameters read;
    // The 99 marks the record as not yet read: had Load left it untouched, the comparison would
    // fail.
    read.cooldown = 99.0f;
    ostrane::stagio::LocalSave<Parameters>::Load("AdPr", true, read);
    EXPECT_EQ(read, Parameters{});
}

TEST_F(RemoteConfigTest, AnUnreadableCacheLeavesTheSceneRecordInForceAndSaysSo) {
    // Three ways to be unreadable: masked text that is no JSON, masked JSON with a text where a
    // number belongs, and plain JSON, which the unmasking on load turns into something else.
    const std::string bad[] = {Bond::Switch("{not json"), Bond::Switch(R"({"cooldown":"three"})"), R"({"cooldown":3})"};
    for (const std::string& text : bad) {
        Restart();
        engine::Prefs::SetString("AdPr", text);
        std::vector<std::string> lines;
        const auto previous = engine::Log::SetSink([&lines](engine::Log::Level, std::string_view l) { lines.emplace_back(l); });
        MakeAdsNode();
        engine::Log::SetSink(previous);
        EXPECT_EQ(InForce(), Parameters{}) << text;
        EXPECT_NE(std::find(lines.begin(), lines.end(), "Errore salvataggio file."), lines.end()) << text;
    }
}

TEST_F(RemoteConfigTest, OutOfRangeValuesAreReplacedByTheDefaultsWithOneLogLine) {
    struct Case {
        nlohmann::json config;
        Parameters expected;
    };
    Parameters quick;
    quick.minAdShowTime = 0.5f;
    // Just the bad field is replaced: in the second case the multiplier of 0.5 falls back while
    // the cooldown of 3 beside it stays.
    const Case cases[] = {
        {{{"interstitialCooldown", -1}}, Parameters{}},
        {{{"interstitialCooldownMultiplier", 0.5}, {"interstitialCooldown", 3}}, With(3.0f)},
        {{{"interstitialMaxCooldown", -10}}, Parameters{}},
        {{{"minAdShowTime", -0.1}}, Parameters{}},
        {{{"minAdShowTime", 0.5}, {"interstitialCooldown", "7"}}, quick},   // a text is not a number
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.config.dump());
        Restart();
        const int before = configRequests.load();
        WriteRemoteConfig(c.config);
        std::vector<std::string> warnings;
        const auto previous = engine::Log::SetSink([&warnings](engine::Log::Level level, std::string_view l) {
            if (level == engine::Log::Level::Warning && l.find("out of range") != std::string_view::npos) warnings.emplace_back(l);
        });
        MakeNode();
        // The result is kept for later because ASSERT_TRUE returns from the test on failure, and
        // the sink, which refers to the local `warnings`, has to be put back before that.
        const bool fetched = Fetched(before + 1);
        engine::Log::SetSink(previous);
        ASSERT_TRUE(fetched);
        EXPECT_EQ(InForce(), c.expected);
        // Bad cases are told by the multiplier key or a minus sign in the dumped text. A new case
        // whose bad value shows neither would be expected to log nothing, so extend this line with
        // it.
        const bool insane = c.config.contains("interstitialCooldownMultiplier") || c.config.dump().find("-") != std::string::npos;
        EXPECT_EQ(warnings.size(), insane ? 1u : 0u);
    }
    // Values no JSON text carries.
    Parameters p;
    p.cooldown = std::numeric_limits<float>::quiet_NaN();
    p.maxCooldown = std::numeric_limits<float>::infinity();
    EXPECT_TRUE(RemoteConfig::Sanitize(p));
    EXPECT_EQ(p, Parameters{});
}

TEST_F(RemoteConfigTest, WithoutFetchOnSceneLoadTheValuesAreFetchedOncePerRun) {
    for (const bool onLoad : {false, true}) {
        SCOPED_TRACE(onLoad);
        Restart();
        const int before = configRequests.load();
        MakeNode(onLoad);
        ASSERT_TRUE(Fetched(before + 1));
        for (int load = 1; load <= 2; ++load) {
            engine::SceneManager::LoadScene("Empty");
            // The first load waits for request before + 2 and the second for before + 3, which
            // with the one at the start makes 3. Without the flag there is nothing to wait for,
            // just time left for an unwanted request.
            if (onLoad) ASSERT_TRUE(Fetched(before + 1 + load));
            else Wait(0.5);
        }
        Wait(0.5);
        EXPECT_EQ(configRequests.load() - before, onLoad ? 3 : 1);
    }
}

TEST_F(RemoteConfigTest, SwitchingServingOffTakesEffectAtTheNextFetch) {
    WriteRemoteConfig({{"interstitialEnabled", true}});
    MakeNode(true);
    ASSERT_TRUE(Fetched());
    EXPECT_TRUE(InForce().servingEnabled);
    // The answer is changed before the load because the load sets off the fetch. Fetched(2) counts
    // the first fetch too.
    WriteRemoteConfig({{"interstitialEnabled", false}});
    engine::SceneManager::LoadScene("Empty");
    ASSERT_TRUE(Fetched(2));
    EXPECT_FALSE(InForce().servingEnabled);
}

} // namespace
} // namespace svc
