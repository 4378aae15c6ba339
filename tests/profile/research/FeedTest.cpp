// The exchange with a scripted server: the backlog feed (order, one at a
// time, advancing only on a taken line, failures and hung requests), the
// confirmation and its pending-verify record across a restart, the profile
// upload owed while offline, and what every request carries.
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "FakeResearchServer.h"
#include "ResearchFixture.h"
#include "engine/core/Log.h"
#include "engine/core/Loop.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Settings.h"
#include "engine/core/Time.h"
#include "engine/prefs/Prefs.h"
#include "profile/ResearchBacklog.h"
#include "profile/ResearchRecord.h"

namespace fs = std::filesystem;
using engine::Prefs;
using LogType = ProfileManager::LogType;
using Reply = FakeResearchServer::Reply;
using Request = FakeResearchServer::Request;

namespace {

bool IsFunction(const Request& r, const char* function) { return r.Field("FunctionName") == function && r.Has("IdSetting"); }

class ResearchFeed : public ResearchFixture {
protected:
    // An empty store and class state, as on a new device.
    void Fresh() {
        engine::Loop::Shutdown();
        Prefs::Close();
        for (const char* suffix : {"", "-wal", "-shm", "-journal"}) fs::remove(dir / (std::string("prefs.sqlite") + suffix));
        ResetProfileState();
        ASSERT_TRUE(Prefs::Open(dir / "prefs.sqlite"));
        Prefs::SetInt(ProfileManager::termsKey, 1);   // a device whose player has accepted the terms
        ASSERT_TRUE(Prefs::Save());
        engine::SceneManager::SetActive(std::make_unique<engine::Scene>("Test"));
    }

    // START on the first frame and `more` lines after it, all made offline
    // so that only the backlog sends them.
    ProfileManager* OfflineLines(int more) {
        Online(false);
        ProfileManager* pm = Create();
        Frames(1);
        for (int i = 0; i < more; ++i) pm->SaveLog(LogType::CRASH, "n:" + std::to_string(i));
        return pm;
    }

    static bool Drained() {
        return ProfileManager::downIndex == ProfileManager::upIndex && ResearchBacklog::PendingVerifies().empty() &&
               ProfileManager::enableSend;
    }

    static std::vector<std::string> VerifyForms(const std::vector<std::string>& lines) {
        std::vector<std::string> out;
        for (const auto& l : lines) out.push_back(ResearchRecord::VerifyForm(l));
        return out;
    }

    static std::vector<std::string> StoredKeys(std::string_view prefix) {
        std::vector<std::string> keys;
        for (const auto& [key, value] : Prefs::List())
            if (key.rfind(prefix, 0) == 0) keys.push_back(key);
        return keys;
    }
};

} // namespace

TEST_F(ResearchFeed, ALineMovesOnlyWhenTheServerHasTakenIt) {
    struct Case {
        const char* name;
        Reply failure;
        double timeout;   // seconds, connect and total
    };
    const Case cases[] = {
        {"a body of OK", {200, "OK", 0.0}, 5.0},
        {"a server error", {500, "", 0.0}, 5.0},
        {"a refused token", {403, "", 0.0}, 5.0},
        {"a redirect", {302, "", 0.0}, 5.0},
        {"a server that hangs past the timeout", {200, "", 3.0}, 0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        std::vector<std::string> logged;
        engine::Log::minimumLevel = engine::Log::Level::Debug;
        engine::Log::SetSink([&](engine::Log::Level, std::string_view text) { logged.emplace_back(text); });

        std::string first;   // the oldest line; it fails twice
        int failures = 0;
        FakeResearchServer server([&](const Request& r) {
            if (IsFunction(r, "2") && r.Field("Data") == first && failures < 2) {
                ++failures;
                return c.failure;
            }
            return Reply{200, IsFunction(r, "3") ? "1" : ""};
        });
        UseServer(server.Url(), c.timeout);
        OfflineLines(2);
        const std::vector<std::string> lines = Backlog();
        ASSERT_EQ(lines.size(), 3u);
        first = lines[0];

        Online(true);
        ASSERT_TRUE(RunUntil([&] { return server.DataOf("2").size() >= 2; }));
        EXPECT_EQ(ProfileManager::downIndex, 0) << "a failed upload counted as taken";
        EXPECT_EQ(Backlog(), lines);

        ASSERT_TRUE(RunUntil([&] { return Drained() && server.DataOf("3").size() == 3; }));
        EXPECT_EQ(server.DataOf("2"), (std::vector<std::string>{lines[0], lines[0], lines[0], lines[1], lines[2]}));
        // Each confirmation is its own request, started a second after its
        // line was taken: on a loaded machine two of them may overtake each
        // other, so only the set of forms is fixed, not their order.
        EXPECT_THAT(server.DataOf("3"), ::testing::UnorderedElementsAreArray(VerifyForms(lines)));
        EXPECT_EQ(Prefs::GetInt("downIndex", 0), 3);
        EXPECT_TRUE(StoredKeys("BackLog_").empty());
        EXPECT_TRUE(StoredKeys("PendingVerify_").empty());

        // Failures reach the debug log; the token never does.
        EXPECT_TRUE(std::any_of(logged.begin(), logged.end(),
                                [](const std::string& l) { return l.find("not taken") != std::string::npos; }));
        for (const std::string& l : logged) EXPECT_EQ(l.find(token), std::string::npos) << l;
        engine::Log::SetSink({});
    }
}

TEST_F(ResearchFeed, AMissingBacklogLineIsSkipped) {
    FakeResearchServer server([](const Request& r) { return Reply{200, IsFunction(r, "3") ? "1" : ""}; });
    UseServer(server.Url());
    OfflineLines(3);
    std::vector<std::string> lines = Backlog();
    ASSERT_EQ(lines.size(), 4u);
    ASSERT_TRUE(Prefs::Commit({{"BackLog_1", std::nullopt}}));
    lines.erase(lines.begin() + 1);

    Online(true);
    ASSERT_TRUE(RunUntil([&] { return Drained() && server.DataOf("3").size() == 3; }));
    EXPECT_EQ(server.DataOf("2"), lines);
    EXPECT_EQ(ProfileManager::downIndex, 4);
    EXPECT_EQ(Prefs::GetInt("downIndex", 0), 4);
}

TEST_F(ResearchFeed, AnUnconfirmedLineComesBackAtTheEndWithANewNumber) {
    std::atomic<int> denials = 0;
    FakeResearchServer server([&](const Request& r) {
        if (IsFunction(r, "3")) return Reply{200, denials++ == 0 ? "0" : "1"};
        return Reply{};
    });
    UseServer(server.Url());
    OfflineLines(0);
    const std::vector<std::string> lines = Backlog();
    ASSERT_EQ(lines.size(), 1u);

    Online(true);
    ASSERT_TRUE(RunUntil([] { return ProfileManager::upIndex == 2; }));
    EXPECT_EQ(Prefs::GetString("BackLog_1"), lines[0]);
    EXPECT_TRUE(StoredKeys("PendingVerify_").empty());

    ASSERT_TRUE(RunUntil([&] { return Drained() && server.DataOf("3").size() == 2; }));
    EXPECT_EQ(server.DataOf("2"), (std::vector<std::string>{lines[0], lines[0]}));
    EXPECT_EQ(ProfileManager::downIndex, 2);
    EXPECT_TRUE(StoredKeys("BackLog_").empty());
}

TEST_F(ResearchFeed, ATakenLineStaysRecoverableUntilConfirmedAcrossARestart) {
    struct Case {
        const char* answer;
        bool queuedAgain;
    };
    for (const Case c : {Case{"1", false}, Case{"0", true}}) {
        SCOPED_TRACE(c.answer);
        Fresh();
        // Only the first question about the line gets the case's answer.
        std::string line;
        bool asked = false;
        FakeResearchServer server([&](const Request& r) {
            if (!IsFunction(r, "3")) return Reply{};
            if (r.Field("Data") != ResearchRecord::VerifyForm(line) || asked) return Reply{200, "1"};
            asked = true;
            return Reply{200, c.answer};
        });
        UseServer(server.Url());
        ProfileManager::fixedLocalTime = MorningOfFifthMarch();
        OfflineLines(0);
        line = Backlog().at(0);

        Online(true);
        ASSERT_TRUE(RunUntil([] { return ProfileManager::downIndex == 1; }));
        // Taken: out of the backlog and into its record, in the same write.
        EXPECT_FALSE(Prefs::HasKey("BackLog_0"));
        EXPECT_EQ(Prefs::GetString("PendingVerify_0"), line);
        EXPECT_EQ(Prefs::GetInt("downIndex", 0), 1);

        // The run ends (its END goes to the backlog) and a new one starts
        // offline: the record waits, and the feed never sends it.
        Online(false);
        Restart();
        // A later second: the new run's START is a line of its own.
        ProfileManager::fixedLocalTime->tm_sec += 1;
        ASSERT_EQ(Prefs::GetString("PendingVerify_0"), line);
        Create();
        Frames(40);
        EXPECT_EQ(Prefs::GetString("PendingVerify_0"), line);
        EXPECT_TRUE(server.DataOf("3").empty());

        Online(true);
        ASSERT_TRUE(RunUntil([&] { return Drained() && server.DataOf("3").size() >= (c.queuedAgain ? 4u : 3u); }));
        const std::vector<std::string> sent = server.DataOf("2");
        EXPECT_EQ(std::count(sent.begin(), sent.end(), line), c.queuedAgain ? 2 : 1);
        EXPECT_EQ(server.DataOf("3").at(0), ResearchRecord::VerifyForm(line));
        EXPECT_TRUE(StoredKeys("PendingVerify_").empty());
        EXPECT_TRUE(StoredKeys("BackLog_").empty());
    }
}

TEST_F(ResearchFeed, GoingOfflineDuringAProfileUploadOwesItUntilTheNetworkReturns) {
    FakeResearchServer server([](const Request& r) { return IsFunction(r, "1") ? Reply{200, "", 0.3} : Reply{}; });
    UseServer(server.Url());
    Prefs::SetInt("Gender", 2);
    Prefs::SetInt("Flight", 4);
    ASSERT_TRUE(Prefs::Save());

    Online(true);
    Create();   // a stored profile is uploaded at creation
    Online(false);
    ASSERT_TRUE(RunUntil([] { return ProfileManager::forceSaveProfile; }));
    EXPECT_EQ(server.DataOf("1").size(), 1u);
    Frames(20);
    EXPECT_TRUE(ProfileManager::forceSaveProfile);
    EXPECT_EQ(server.DataOf("1").size(), 1u);

    Online(true);
    Frames(1);
    EXPECT_FALSE(ProfileManager::forceSaveProfile);
    ASSERT_TRUE(RunUntil([&] { return server.DataOf("1").size() == 2; }));
    const std::string record = server.DataOf("1")[1];
    EXPECT_EQ(record.rfind(ProfileManager::userID + ";platform:DESKTOP_LINUX,gender:2,age:-1,flight:4,levelSolved:0,operatingSystem:", 0), 0u)
        << record;
    EXPECT_EQ(record.substr(record.size() - 17), ",bundleVersion:14");
}

TEST_F(ResearchFeed, EveryRequestCarriesItsFieldsInOrder) {
    FakeResearchServer server([](const Request& r) { return Reply{200, IsFunction(r, "3") ? "1" : ""}; });
    UseServer(server.Url());
    Prefs::SetInt("Gender", 1);
    ASSERT_TRUE(Prefs::Save());

    Online(true);
    ProfileManager* pm = Create();
    Frames(1);
    pm->SaveLog(LogType::GAME, "");   // online: sent at once, and by the backlog
    ASSERT_TRUE(RunUntil([&] { return Drained() && server.DataOf("3").size() == 2; }));

    std::map<std::string, int> seen;
    const std::vector<std::string> withToken = {"FunctionName", "Data", "IdSetting"};
    for (const Request& r : server.Requests()) {
        if (!r.Has("IdSetting")) {
            // The start-up probe: its fixed text and no token.
            EXPECT_EQ(r.Names(), (std::vector<std::string>{"FunctionName", "Data"}));
            EXPECT_EQ(r.Field("FunctionName"), "1");
            EXPECT_EQ(r.Field("Data"), testText);
            ++seen["probe"];
            continue;
        }
        EXPECT_EQ(r.Names(), withToken);
        EXPECT_EQ(r.Field("IdSetting"), token);
        ++seen[r.Field("FunctionName")];
    }
    EXPECT_EQ(seen["probe"], 1);
    EXPECT_EQ(seen["1"], 1);
    EXPECT_EQ(seen["2"], 3);   // START by the backlog; GAME at once and by the backlog
    EXPECT_EQ(seen["3"], 2);
    const std::vector<std::string> lines = server.DataOf("2");
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.find(",type:GAME,") != std::string::npos; }), 2);
}

TEST_F(ResearchFeed, AnEmptyProbeSettingSendsNoProbe) {
    FakeResearchServer server([](const Request& r) { return Reply{200, IsFunction(r, "3") ? "1" : ""}; });
    UseServer(server.Url());
    engine::Settings::Set("research", "test_text", "");
    Online(true);
    Create();
    Frames(1);
    ASSERT_TRUE(RunUntil([&] { return Drained() && server.DataOf("3").size() == 1; }));
    const std::vector<Request> requests = server.Requests();
    EXPECT_EQ(requests.size(), 2u);
    for (const Request& r : requests) EXPECT_TRUE(r.Has("IdSetting"));
}

namespace {

TEST_F(ResearchFeed, AFailedUploadWaitsASecondOfGameTimeBeforeTheNextTry) {
    // Every try fails at once; the game clock, not the network, sets the pace.
    FakeResearchServer server([](const Request& r) { return Reply{IsFunction(r, "2") ? 500 : 200, ""}; });
    UseServer(server.Url());
    OfflineLines(0);
    Online(true);
    ASSERT_TRUE(RunUntil([] { return ProfileManager::uploadFailures == 1; }));
    const double failedAt = engine::Time::time;
    ASSERT_TRUE(RunUntil([&] { return server.DataOf("2").size() == 2; }, 30.0, 0.01f));
    const double pause = engine::Time::time - failedAt;
    EXPECT_GE(pause, 1.0) << "the oldest line was offered again without the pause";
    EXPECT_EQ(ProfileManager::downIndex, 0);
}

TEST_F(ResearchFeed, NothingLeavesBeforeTheTermsAreAcceptedAndNothingIsLost) {
    Fresh();
    Prefs::DeleteKey(ProfileManager::termsKey);
    Prefs::SetInt("Gender", 2);   // a stored profile: its upload is due at creation
    Prefs::SetInt("Flight", 4);
    ASSERT_TRUE(Prefs::Save());
    FakeResearchServer server([](const Request& r) { return Reply{200, IsFunction(r, "3") ? "1" : ""}; });
    UseServer(server.Url());
    Online(true);
    ProfileManager* pm = Create();
    EXPECT_FALSE(ProfileManager::termsAccepted);
    Frames(1);
    pm->SaveLog(LogType::GAME, "");
    // Half a second of real time with the network up: not one request.
    EXPECT_FALSE(RunUntil([&] { return !server.Requests().empty(); }, 0.5));
    EXPECT_EQ(Backlog().size(), 2u);
    EXPECT_TRUE(ProfileManager::forceSaveProfile) << "the profile upload is owed, not dropped";

    ProfileManager::AcceptTerms();
    EXPECT_EQ(Prefs::GetInt(ProfileManager::termsKey, 0), 1);
    ASSERT_TRUE(RunUntil([&] { return Drained() && server.DataOf("3").size() == 2 && server.DataOf("1").size() == 1; }));
    const std::vector<std::string> sent = server.DataOf("2");
    ASSERT_GE(sent.size(), 2u);
    EXPECT_NE(sent[0].find(",type:START,"), std::string::npos);
    EXPECT_NE(sent.back().find(",type:GAME,"), std::string::npos);
    EXPECT_EQ(server.DataOf("1")[0].rfind(ProfileManager::userID + ";platform:", 0), 0u);

    // The acceptance is the installation's: a later run sends at once.
    Restart();
    EXPECT_FALSE(ProfileManager::termsAccepted);
    Create();
    EXPECT_TRUE(ProfileManager::termsAccepted);
}

TEST_F(ResearchFeed, QuittingLogsEndAndReportsWhileLinesAreOnTheirWay) {
    FakeResearchServer server([](const Request& r) { return Reply{200, IsFunction(r, "3") ? "1" : ""}; });
    UseServer(server.Url());
    OfflineLines(1);
    Online(true);
    ASSERT_TRUE(RunUntil([] { return Drained(); }));
    EXPECT_FALSE(ProfileManager::Delivering());

    ProfileManager::CloseForQuit();
    EXPECT_TRUE(ProfileManager::sessionId.empty()) << "the session is closed";
    EXPECT_TRUE(ProfileManager::Delivering()) << "END is on its way";
    ASSERT_TRUE(RunUntil([] { return !ProfileManager::Delivering(); }, 5.0));
    bool endArrived = false;
    for (const std::string& line : server.DataOf("2")) endArrived |= line.find(",type:END,time:") != std::string::npos;
    EXPECT_TRUE(endArrived);

    // Quitting a second time logs nothing more; offline nothing can be delivered.
    const std::int32_t up = ProfileManager::upIndex;
    ProfileManager::CloseForQuit();
    EXPECT_EQ(ProfileManager::upIndex, up);
    Online(false);
    ProfileManager::sessionTime = 0.0f;
    ProfileManager::instance->SaveLog(LogType::START, "");
    Frames(1);
    EXPECT_FALSE(ProfileManager::Delivering());
}

} // namespace
