/*
 * Checks how stored lines and profiles become CSV, first piece by piece and then as complete
 * tables. Raw text is split into named fields, fields with a column of their own go there, the
 * rest are gathered in one "other" cell, and the untouched record closes the row. Cells are
 * escaped and quoted along the way. The store tests build their expected rows with Joined and Pad
 * from the exporter's own column lists, so the tests follow when columns are added at the end.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <vector>

#include "app/server/CsvExport.h"
#include "app/server/SqliteResearchStore.h"

namespace {

using Fields = CsvExport::Fields;

TEST(ServerCsvExport, SplitsEveryKindOfLineIntoFields) {
    const std::string head = "u-1;[05/03/2026][09:07:41][07];sessionId:e56db99fa1a5b24bdd073429d41b1b42";
    // The stamp is written day first and turned into ISO order, so 05/03/2026 is the fifth of
    // March.
    const Fields common = {{"user", "u-1"}, {"timestamp", "2026-03-05T09:07:41"}, {"number", "07"},
                           {"session", "e56db99fa1a5b24bdd073429d41b1b42"}};
    // Fields are compared as a sequence, so the common ones must come first, in the order in which
    // the line gives them.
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
    // Splitting never fails as a whole. A stamp that cannot be converted is passed on as it
    // stands, and a line without a semicolon yields no fields at all.
    for (const auto& c : cases) EXPECT_EQ(CsvExport::LineFields(c.line), c.expected) << c.line;
}

TEST(ServerCsvExport, SplitsAProfileRecord) {
    // A comma starts a new field only when a key and a colon follow. In "dpi:96,5,localTime:-5"
    // the 5 has no colon of its own, so it stays with dpi.
    EXPECT_EQ(CsvExport::ProfileFields("u-1;platform:MOBILE_AND,gender:2,operatingSystem:Linux 6.1- Debian,dpi:96,5,localTime:-5"),
              (Fields{{"user", "u-1"}, {"platform", "MOBILE_AND"}, {"gender", "2"}, {"operatingSystem", "Linux 6.1- Debian"},
                      {"dpi", "96,5"}, {"localTime", "-5"}}));
}

// A cell is quoted if it holds a comma, a quote or a line break, and inner quotes are doubled.
// Semicolons and colons need nothing.
TEST(ServerCsvExport, QuotesOnlyWhereCsvNeedsIt) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"plain;text:1", "plain;text:1"}, {"a,b", "\"a,b\""}, {"say \"hi\"", "\"say \"\"hi\"\"\""}, {"two\nrows", "\"two\nrows\""}, {"", ""},
    };
    for (const auto& [text, quoted] : cases) EXPECT_EQ(CsvExport::Quote(text), quoted) << text;
}

class ServerCsvExportStore : public ::testing::Test {
protected:
    std::filesystem::path dir;
    SqliteResearchStore store;

    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "altuvo-csv-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        ASSERT_TRUE(store.Open(dir / SqliteResearchStore::fileName));
    }
    void TearDown() override {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    // Rows are split at every line break, even inside quotes, so this suits only records that
    // contain none.
    std::vector<std::string> Rows(bool profiles = false) {
        std::ostringstream out;
        EXPECT_TRUE(profiles ? CsvExport::Profiles(store, out) : CsvExport::Lines(store, out));
        std::vector<std::string> rows;
        std::istringstream in(out.str());
        for (std::string row; std::getline(in, row);) rows.push_back(row);
        return rows;
    }
};

// Gives the header both exports share: the fixed columns, then "other", then the name of the raw
// column.
std::string Joined(const std::vector<std::string>& columns, const std::string& last) {
    std::string header;
    for (const auto& c : columns) header += c + ",";
    return header + "other," + last;
}

// Empty cells for the columns after the ones given, and the comma before "other".
std::string Pad(std::size_t used, std::size_t all) { return std::string(all - used + 1, ','); }

TEST_F(ServerCsvExportStore, WritesOneRowPerStoredLineInFixedColumns) {
    const std::string start = "u-1;[05/03/2026][09:07:41][00];sessionId:ab,type:START,bundleVersion:14";
    const std::string crash = "u-1;[05/03/2026][09:08:00][01];sessionId:ab,type:CRASH,level:SCN_A,rawHead:0.5,head:1,extra:x";
    store.StoreLine(start);
    store.StoreLine(crash);
    store.StoreLine("odd");
    store.StoreProfile("u-1", "u-1;platform:MOBILE_AND,gender:1");
    store.StoreProfile("u-2", "u-2;platform:DESKTOP_LINUX,age:30,shoe:44");

    // The platform column of a line comes from its user's profile record.
    const auto& columns = CsvExport::LineColumns();
    const auto lines = Rows();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], Joined(columns, "line"));
    // Nine cells are written out, up to bundleVersion. Pad(9, n) adds n - 9 + 1 commas: one for
    // each remaining empty column and one that opens "other", which is empty here.
    EXPECT_EQ(lines[1], "u-1,MOBILE_AND,2026-03-05T09:07:41,00,ab,START,,,14" + Pad(9, columns.size()) + ",\"" + start + "\"");
    // rawHead is the tenth cell and head the fifteenth. "extra" is not a column, so it appears in
    // "other" together with its key.
    EXPECT_EQ(lines[2], "u-1,MOBILE_AND,2026-03-05T09:08:00,01,ab,CRASH,SCN_A,,,0.5,,,,,1" + Pad(15, columns.size()) + "extra:x,\"" + crash + "\"");
    // "odd" has no user, so even the first cell is empty and only the raw column is filled.
    EXPECT_EQ(lines[3], Pad(1, columns.size()) + ",odd");

    const auto& profileColumns = CsvExport::ProfileColumns();
    const auto profiles = Rows(true);
    ASSERT_EQ(profiles.size(), 3u);
    EXPECT_EQ(profiles[0], Joined(profileColumns, "record"));
    EXPECT_EQ(profiles[1], "u-1,MOBILE_AND,1" + Pad(3, profileColumns.size()) + ",\"u-1;platform:MOBILE_AND,gender:1\"");
    // Gender is missing, so its cell stays empty and age keeps its place in the fourth column.
    EXPECT_EQ(profiles[2], "u-2,DESKTOP_LINUX,,30" + Pad(4, profileColumns.size()) + "shoe:44,\"u-2;platform:DESKTOP_LINUX,age:30,shoe:44\"");
}

TEST_F(ServerCsvExportStore, KeysThatAreNotColumnsShareOneCellAndNeverDuplicateAHeader) {
    // A key named like the raw column, a key given twice, and many keys of
    // their own: the header stays the fixed one.
    const std::string head = "u-1;[05/03/2026][09:07:41][00];sessionId:ab,type:CRASH,level:SCN_A";
    store.StoreLine(head + ",line:forged,head:1,head:0");
    for (int i = 0; i < 50; ++i) store.StoreLine(head + ",k" + std::to_string(i) + ":v");
    const auto rows = Rows();
    // The header, the line with the repeated key, and 50 lines that differ in their last key, so
    // that none is dropped as a duplicate: 1 + 1 + 50 = 52.
    ASSERT_EQ(rows.size(), 52u);
    EXPECT_EQ(rows[0], Joined(CsvExport::LineColumns(), "line"));
    // The first "head" fills the column, and the second goes to "other" so that its value is not
    // lost. The two entries are joined by a comma, hence the quotes.
    EXPECT_NE(rows[1].find("\"line:forged,head:0\""), std::string::npos) << rows[1];
    EXPECT_NE(rows[2].find(",k0:v,"), std::string::npos) << rows[2];
}

// A cell that starts with =, +, -, @, a tab or a carriage return gets an apostrophe in front, so
// that a spreadsheet shows it as text. Plain negative numbers are exempt, including one with a
// decimal comma, which is merely quoted. Bytes that do not form valid UTF-8 are written as hex
// escapes one by one, and a backslash is doubled to keep the two apart.
TEST(ServerCsvExport, CellsCannotBecomeFormulasAndBytesThatAreNotUtf8AreEscaped) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"=HYPERLINK(\"http://x\")", "\"'=HYPERLINK(\"\"http://x\"\")\""},
        {"+1+1", "'+1+1"},
        {"-2+3", "'-2+3"},
        {"@SUM(A1)", "'@SUM(A1)"},
        {"\t=1", "'\t=1"},
        {"\r=1", "\"'\r=1\""},
        {"-5", "-5"},          // plain numbers stay numbers
        {"-0.25", "-0.25"},
        {"-0,5", "\"-0,5\""},
        {"a=b", "a=b"},        // only the first character matters
        {"caf\xc3\xa9 \xe2\x9c\x88", "caf\xc3\xa9 \xe2\x9c\x88"}, // UTF-8 stays
        {"bad \xff\xfe byte", "bad \\xff\\xfe byte"},
        {"cut \xe2\x9c", "cut \\xe2\\x9c"},
        {"overlong \xc0\xaf", "overlong \\xc0\\xaf"},
        {"surrogate \xed\xa0\x80", "surrogate \\xed\\xa0\\x80"},
        {std::string("nul \0 bell \a", 12), "nul \\x00 bell \\x07"},
        {"back\\slash", "back\\\\slash"},
        {"\xff=", "\\xff="},
    };
    // The NUL case passes its length of 12, because the literal would otherwise end after "nul ".
    // In the last case the escape puts a backslash first, so the equals sign needs no apostrophe.
    for (const auto& [text, cell] : cases) EXPECT_EQ(CsvExport::Cell(text), cell) << text;
}

} // namespace
