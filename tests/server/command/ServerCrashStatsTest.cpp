/*
 * Checks the crash statistics the server prints, mostly by storing raw lines and profiles and then
 * running the stats command over the same folder. CrashLine builds the input, Store writes it and
 * closes the store, and Stats runs the program and returns its exit status and output. The
 * expected tables are compared as whole texts, so column widths and row order count as much as the
 * numbers. The rounding of shares is tested directly, without a store.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string_view>
#include <vector>

#include "app/server/CrashStats.h"
#include "app/server/ServerApp.h"
#include "app/server/SqliteResearchStore.h"
#include "engine/core/Settings.h"

namespace {

// A CRASH line as the game writes it; flags are head, hands, belt, feet
// ("1" or "0" from the game, anything else to spoil it).
std::string CrashLine(int number, const std::string& level, std::string_view flags, const std::string& rawHead = "0.5") {
    // The number is padded to two digits, so 1 becomes "01".
    const std::string n = (number < 10 ? "0" : "") + std::to_string(number);
    // The flags are indexed from 0 to 3, so callers must pass at least four characters. A "1"
    // means the body part was placed correctly, and a "0" leads to an injury.
    return "u-7;[05/03/2026][09:10:00][" + n + "];sessionId:e56db99fa1a5b24bdd073429d41b1b42,type:CRASH,level:" + level +
           ",rawHead:" + rawHead + ",rawHandsX:0.25,rawHandsY:0.8,rawBelt:0.5,rawFeet:1,head:" + flags[0] +
           ",hands:" + flags[1] + ",belt:" + flags[2] + ",feet:" + flags[3] +
           ",modHead:1,modHands:1,modBelt:0,modFeet:1,handsHelper:1,bundleVersion:14";
}

class ServerCrashStats : public ::testing::Test {
protected:
    std::filesystem::path dir;

    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "altuvo-stats-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        // The settings file has no token: stats does not need one, unlike serve.
        std::ofstream(dir / "research-server.ini") << "[server]\n";
    }

    void TearDown() override {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    void Store(const std::vector<std::string>& lines) {
        SqliteResearchStore store;
        ASSERT_TRUE(store.Open(dir / SqliteResearchStore::fileName));
        // Only Failed is an error here, because a test may store the same line twice on purpose.
        for (const auto& line : lines) ASSERT_NE(store.StoreLine(line), ResearchStore::Result::Failed) << line;
    }

    int Stats(std::string& out) {
        // These strings must outlive the call, since argv only points into them.
        const std::string settings = (dir / "research-server.ini").string(), data = dir.string();
        const char* argv[] = {"altuvo-research-server", "stats", "--settings", settings.c_str(), "--data-dir", data.c_str()};
        engine::Settings::Clear();
        std::ostringstream o, e;
        const int status = ServerApp::Main(6, argv, o, e);
        out = o.str();
        return status;
    }
};

// Head up injures skull and arms, wrong hands the arms, a loose belt the abdomen and wrong feet
// the legs. Two wrong flags can hit the same region, which still counts once per crash: "0011" is
// one skull and one arms injury.
TEST_F(ServerCrashStats, CountsCrashesAndInjuriesPerScenarioFromTheStore) {
    const std::vector<std::string> lines = {
        // Not crashes: passed over.
        "u-7;[05/03/2026][09:07:41][00];sessionId:e56db99fa1a5b24bdd073429d41b1b42,type:START,bundleVersion:14",
        "u-7;[05/03/2026][09:07:50][01];sessionId:e56db99fa1a5b24bdd073429d41b1b42,type:GAME,level:SCN_A",
        "u-7;[05/03/2026][09:08:10][02];sessionId:e56db99fa1a5b24bdd073429d41b1b42,type:TIPS",
        // Scenario A, eight crashes: skull 3, arms 5, abdomen 2, legs 4.
        CrashLine(10, "SCN_A", "1111"),                // the brace position: nothing injured
        CrashLine(11, "SCN_A", "0111"),                // head up: skull, and the arms with it
        CrashLine(12, "SCN_A", "1011"),                // hands wrong: arms only
        CrashLine(13, "SCN_A", "1101", "0,5"),         // belt loose: abdomen; a decimal comma in a raw value
        CrashLine(14, "Altuvo_Male", "1110"),          // feet wrong: legs; scene name instead of the level
        CrashLine(15, "SCN_A", "0000"),                // everything wrong
        CrashLine(16, "Altuvo_Female", "0110"),        // skull, arms, legs
        CrashLine(17, "SCN_A", "1010"),                // arms, legs
        CrashLine(10, "SCN_A", "1111"),                // sent again: stored once, counted once
        // Scenario B, three crashes: skull 1, arms 2, abdomen 1, legs 1.
        CrashLine(20, "SCN_B", "0011"),
        CrashLine(21, "Altuvo_Male_Alt", "1100"),
        CrashLine(22, "SCN_B", "1011"),
        // Crash lines that cannot be read: five.
        "u-7;[05/03/2026][09:11:00][30];sessionId:e56db99fa1a5b24bdd073429d41b1b42,type:CRASH,level:SCN_A,",
        CrashLine(31, "SCN_C", "1111"),
        CrashLine(32, "SCN_B", "y111"),
        "u-7;[05/03/2026][09:11:03][33];sessionId:e56db99fa1a5b24bdd073429d41b1b42,type:CRASH,level:SCN_A,head:1,hands:1,belt:1",
        "garbled type:CRASH,level:SCN_A,head:1,hands:1,belt:1,feet:1",
    };
    Store(lines);
    std::string out;
    ASSERT_EQ(Stats(out), 0);
    EXPECT_EQ(out,
              "Crashes per scenario, and the share of them with each region injured\n"
              "scenario  crashes    skull     arms  abdomen     legs\n"
              "A               8    37.5%    62.5%    25.0%    50.0%\n"
              "B               3    33.3%    66.7%    33.3%    33.3%\n"
              "unreadable crash lines: 5\n"
              "Players and crashes per platform\n"
              "platform          players  crashes\n"
              "unknown                 0       11\n");
}

TEST_F(ServerCrashStats, AScenarioWithoutCrashesHasNoShares) {
    Store({"u-7;[05/03/2026][09:07:41][00];sessionId:ab,type:START,bundleVersion:14", CrashLine(1, "SCN_B", "1111")});
    std::string out;
    ASSERT_EQ(Stats(out), 0);
    // Scenario A prints dashes because a share of zero crashes is undefined. Scenario B had one
    // crash without injuries, so its 0.0% is a real result.
    EXPECT_EQ(out,
              "Crashes per scenario, and the share of them with each region injured\n"
              "scenario  crashes    skull     arms  abdomen     legs\n"
              "A               0        -        -        -        -\n"
              "B               1     0.0%     0.0%     0.0%     0.0%\n"
              "unreadable crash lines: 0\n"
              "Players and crashes per platform\n"
              "platform          players  crashes\n"
              "unknown                 0        1\n");
}

TEST_F(ServerCrashStats, PlayersAndCrashesAreCountedPerPlatform) {
    // Swaps the user in front of the first semicolon and leaves the rest of the line alone.
    auto crashOf = [](const std::string& user, int number) {
        std::string line = CrashLine(number, "SCN_A", "1111");
        return user + line.substr(line.find(';'));
    };
    Store({crashOf("u-phone", 1), crashOf("u-phone", 2), crashOf("u-desk", 3), crashOf("u-nobody", 4)});
    {
        SqliteResearchStore store;
        ASSERT_TRUE(store.Open(dir / SqliteResearchStore::fileName));
        ASSERT_TRUE(store.StoreProfile("u-phone", "u-phone;platform:MOBILE_AND,gender:1"));
        ASSERT_TRUE(store.StoreProfile("u-desk", "u-desk;platform:DESKTOP_LINUX,gender:2"));
        ASSERT_TRUE(store.StoreProfile("u-quiet", "u-quiet;platform:DESKTOP_LINUX,gender:2"));
    }
    std::string out;
    ASSERT_EQ(Stats(out), 0);
    const std::string table = out.substr(out.find("Players and crashes per platform"));
    // Players come from profiles and crashes from lines. u-quiet therefore counts as a desktop
    // player without a crash, and u-nobody, who has no profile, adds a crash but no player to
    // "unknown".
    EXPECT_EQ(table,
              "Players and crashes per platform\n"
              "platform          players  crashes\n"
              "DESKTOP_LINUX           2        1\n"
              "MOBILE_AND              1        2\n"
              "unknown                 0        1\n");
}

// Looking at an empty folder must not leave a new database behind.
TEST_F(ServerCrashStats, NothingStoredIsAnErrorAndCreatesNoStore) {
    std::string out;
    EXPECT_EQ(Stats(out), 1);
    EXPECT_EQ(out, "");
    EXPECT_FALSE(std::filesystem::exists(dir / SqliteResearchStore::fileName));
}

TEST(ServerCrashStatsShare, RoundsHalfUpToOneDecimalWithAPoint) {
    struct Case {
        long long part, whole;
        const char* text;
    };
    // The ties show the rounding: 1/16 is 6.25% and becomes 6.3%, and 1/2000 is exactly 0.05% and
    // becomes 0.1%. 1/2001 lies just below that tie and drops to 0.0%. A whole of zero gives a
    // dash and no division.
    const std::vector<Case> cases = {
        {3, 8, "37.5%"}, {1, 16, "6.3%"}, {1, 3, "33.3%"}, {2, 3, "66.7%"}, {0, 5, "0.0%"},
        {5, 5, "100.0%"}, {1, 2000, "0.1%"}, {1, 2001, "0.0%"}, {0, 0, "-"},
    };
    for (const auto& c : cases) EXPECT_EQ(CrashStats::Share(c.part, c.whole), c.text) << c.part << "/" << c.whole;
}

} // namespace
