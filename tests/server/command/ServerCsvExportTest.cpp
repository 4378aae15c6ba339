#include <gtest/gtest.h>

#include <sstream>

#include "app/server/CsvExport.h"
#include "app/server/SqliteResearchStore.h"

namespace {

using Fields = CsvExport::Fields;

TEST(ServerCsvExport, SplitsEveryKindOfLineIntoFields) {
    const std::string head = "u-1;[05/03/2026][09:07:41][07];sessionId:e56db99fa1a5b24bdd073429d41b1b42";
    const Fields common = {{"user", "u-1"}, {"timestamp", "2026-03-05T09:07:41"}, {"number", "07"},
                           {"session", "e56db99fa1a5b24bdd073429d41b1b42"}};
    auto with = [&](Fields more) {
        Fields all = common;
        all.insert(all.end(), more.begin(), more.end());
        return all;
    };
    struct Case {
        std::string line;
        Fields expected;
    };
    const std::vector<Case> cases = {
        {head + ",type:START,bundleVersion:14", with({{"type", "START"}, {"bundleVersion", "14"}})},
        {head + ",type:END,time:12.5", with({{"type", "END"}, {"time", "12.5"}})},
        {head + ",type:GAME,level:SCN_A", with({{"type", "GAME"}, {"level", "SCN_A"}})},
        {head + ",type:TIPS", with({{"type", "TIPS"}})},
        {head + ",type:CRASH,level:SCN_B,rawHead:0.5,head:1,handsHelper:2,bundleVersion:14",
         with({{"type", "CRASH"}, {"level", "SCN_B"}, {"rawHead", "0.5"}, {"head", "1"}, {"handsHelper", "2"}, {"bundleVersion", "14"}})},
        // A crash without details still ends in the comma after the level.
        {head + ",type:CRASH,level:SCN_A,", with({{"type", "CRASH"}, {"level", "SCN_A"}})},
        // A decimal comma stays with its value.
        {head + ",type:CRASH,level:SCN_A,rawHead:0,5,head:1", with({{"type", "CRASH"}, {"level", "SCN_A"}, {"rawHead", "0,5"}, {"head", "1"}})},
        // The "ERR" user of a player without an identifier, and a session already closed.
        {"ERR;[31/12/2025][23:59:59][99];sessionId:,type:BACK",
         {{"user", "ERR"}, {"timestamp", "2025-12-31T23:59:59"}, {"number", "99"}, {"session", ""}, {"type", "BACK"}}},
        // Shapes the game never writes still give what can be read.
        {"u-2;[bad stamp][3];sessionId:s,type:INFO", {{"user", "u-2"}, {"timestamp", "[bad stamp]"}, {"number", "3"}, {"session", "s"}, {"type", "INFO"}}},
        {"u-3;no session here", {{"user", "u-3"}}},
        {"no separator at all", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(CsvExport::LineFields(c.line), c.expected) << c.line;
}

TEST(ServerCsvExport, SplitsAProfileRecord) {
    EXPECT_EQ(CsvExport::ProfileFields("u-1;platform:MOBILE_AND,gender:2,operatingSystem:Linux 6.1- Debian,dpi:96,5,localTime:-5"),
              (Fields{{"user", "u-1"}, {"platform", "MOBILE_AND"}, {"gender", "2"}, {"operatingSystem", "Linux 6.1- Debian"},
                      {"dpi", "96,5"}, {"localTime", "-5"}}));
}

TEST(ServerCsvExport, QuotesOnlyWhereCsvNeedsIt) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"plain;text:1", "plain;text:1"}, {"a,b", "\"a,b\""}, {"say \"hi\"", "\"say \"\"hi\"\"\""}, {"two\nrows", "\"two\nrows\""}, {"", ""},
    };
    for (const auto& [text, quoted] : cases) EXPECT_EQ(CsvExport::Quote(text), quoted) << text;
}

TEST(ServerCsvExport, WritesOneRowPerStoredLineWithTheUnionOfKeys) {
    std::string pattern = (std::filesystem::temp_directory_path() / "altuvo-csv-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const std::filesystem::path dir = pattern;
    SqliteResearchStore store;
    ASSERT_TRUE(store.Open(dir / SqliteResearchStore::fileName));
    const std::string start = "u-1;[05/03/2026][09:07:41][00];sessionId:ab,type:START,bundleVersion:14";
    const std::string crash = "u-1;[05/03/2026][09:08:00][01];sessionId:ab,type:CRASH,level:SCN_A,rawHead:0.5,head:1";
    store.StoreLine(start);
    store.StoreLine(crash);
    store.StoreLine("odd");
    store.StoreProfile("u-1", "u-1;platform:MOBILE_AND,gender:1");
    store.StoreProfile("u-2", "u-2;platform:DESKTOP_LINUX,age:30");

    std::ostringstream lines;
    ASSERT_TRUE(CsvExport::Lines(store, lines));
    // The platform column comes from the user's profile record.
    EXPECT_EQ(lines.str(),
              "user,platform,timestamp,number,session,type,level,bundleVersion,rawHead,head,line\n"
              "u-1,MOBILE_AND,2026-03-05T09:07:41,00,ab,START,,14,,,\"" + start + "\"\n"
              "u-1,MOBILE_AND,2026-03-05T09:08:00,01,ab,CRASH,SCN_A,,0.5,1,\"" + crash + "\"\n"
              ",,,,,,,,,,odd\n");
    std::ostringstream profiles;
    ASSERT_TRUE(CsvExport::Profiles(store, profiles));
    EXPECT_EQ(profiles.str(),
              "user,platform,gender,age,record\n"
              "u-1,MOBILE_AND,1,,\"u-1;platform:MOBILE_AND,gender:1\"\n"
              "u-2,DESKTOP_LINUX,,30,\"u-2;platform:DESKTOP_LINUX,age:30\"\n");
    std::filesystem::remove_all(dir);
}

} // namespace
