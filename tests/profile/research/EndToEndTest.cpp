// The real research server in this process on 127.0.0.1 and the real client:
// what the game logs ends up in the server's store exactly once per line.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ResearchFixture.h"
#include "app/server/ResearchProtocol.h"
#include "app/server/ResearchServer.h"
#include "app/server/SqliteResearchStore.h"
#include "engine/prefs/Prefs.h"
#include "game/GameManager.h"
#include "profile/ResearchBacklog.h"

namespace fs = std::filesystem;
using engine::Prefs;
using LogType = ProfileManager::LogType;

namespace {

class ResearchEndToEnd : public ResearchFixture {
protected:
    SqliteResearchStore store;
    std::unique_ptr<ResearchProtocol> protocol;
    std::unique_ptr<ResearchServer> server;

    void SetUp() override {
        ResearchFixture::SetUp();
        fs::create_directories(dir / "server");
        ASSERT_TRUE(store.Open(dir / "server" / SqliteResearchStore::fileName));
        protocol = std::make_unique<ResearchProtocol>(store, token, testText, 65536);
        server = std::make_unique<ResearchServer>(*protocol);
        ASSERT_TRUE(server->Start("127.0.0.1", 0));
        UseServer("http://127.0.0.1:" + std::to_string(server->Port()));
    }
    void TearDown() override {
        ResearchFixture::TearDown();
        if (server) server->Stop();
    }

    std::vector<std::string> ServerLines() {
        std::vector<std::string> lines;
        EXPECT_TRUE(store.ForEachLine([&](const std::string& line) { lines.push_back(line); }));
        return lines;
    }

    static bool Drained() {
        return ProfileManager::downIndex == ProfileManager::upIndex && ProfileManager::enableSend &&
               ResearchBacklog::PendingVerifies().empty() && ResearchBacklog::Owed() == 0;
    }

    // The line SaveLog has just appended.
    static std::string Newest() { return Prefs::GetString(ResearchBacklog::LineKey(ProfileManager::upIndex - 1)); }
};

} // namespace

TEST_F(ResearchEndToEnd, APlayedCrashReachesTheServerOncePerLine) {
    Prefs::SetInt("Gender", 1);
    Prefs::SetInt("Flight", 12);
    ASSERT_TRUE(Prefs::Save());
    Online(true);
    ProfileManager* pm = Create();
    Frames(1);
    std::vector<std::string> logged = {Newest()};

    // Online, so every line goes at once and again through the backlog.
    GameManager::firstGameVersion = false;
    pm->SaveLog(LogType::GAME, "");
    logged.push_back(Newest());
    Frames(3);
    pm->SaveLog(LogType::CRASH, "backAlpha:0.82,feetAlpha:1,handsInRightPosition:True,beltAlpha:0.5,bundleVersion:14");
    logged.push_back(Newest());
    Frames(3);
    pm->SaveLog(LogType::TIPS, "");
    logged.push_back(Newest());

    ASSERT_TRUE(RunUntil([&] { return Drained() && ServerLines().size() >= logged.size(); }));
    Frames(40);   // time for any late duplicate to arrive
    std::vector<std::string> stored = ServerLines();
    std::sort(stored.begin(), stored.end());
    std::sort(logged.begin(), logged.end());
    EXPECT_EQ(stored, logged);

    // The profile, once, under its user; the start-up probe stored nothing.
    std::vector<std::pair<std::string, std::string>> profiles;
    ASSERT_TRUE(store.ForEachProfile([&](const std::string& user, const std::string& record) { profiles.emplace_back(user, record); }));
    ASSERT_EQ(profiles.size(), 1u);
    EXPECT_EQ(profiles[0].first, ProfileManager::userID);
    EXPECT_EQ(profiles[0].second.rfind(ProfileManager::userID + ";platform:DESKTOP_LINUX,gender:1,age:-1,flight:12,", 0), 0u);
}

TEST_F(ResearchEndToEnd, AThousandLineBacklogDrainsInOrderOncePerLine) {
    Online(false);
    ProfileManager* pm = Create();
    Frames(1);
    for (int i = 1; i < 1000; ++i) pm->SaveLog(LogType::CRASH, "n:" + std::to_string(i));
    const std::vector<std::string> logged = Backlog();
    ASSERT_EQ(logged.size(), 1000u);

    Online(true);
    ASSERT_TRUE(RunUntil(Drained, 600.0, 0.1f));
    // Offline nothing went at once: the backlog alone sent them, one at a
    // time and oldest first, so the server holds them in that order.
    EXPECT_EQ(ServerLines(), logged);
}
