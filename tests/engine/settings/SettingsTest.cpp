/*
 * Checks that settings text is parsed into sections and keys, that later files and environment
 * variables take precedence in the right order, and that problems are logged without exposing
 * values. The store and the log sink are static and shared by the whole process, so the fixture
 * clears the store and diverts the log before a test and undoes both afterwards. Tests feed text
 * through LoadText, or through Load with a temporary file, then compare lookups and the captured
 * log lines. Environment variables are outside the fixture's care: a test that sets one has to
 * unset it itself, or later lookups would still see it.
 */
#include "engine/core/Settings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/Log.h"

using engine::Log;
using engine::Settings;

namespace {

class SettingsTest : public ::testing::Test {
protected:
    // Clearing first drops whatever an earlier test left in the static store. The sink captures
    // this fixture, so it may stay installed only while the fixture lives.
    void SetUp() override {
        Settings::Clear();
        previous = Log::SetSink([this](Log::Level level, std::string_view line) {
            // The text is copied because a string_view does not own the characters it points to.
            lines.emplace_back(level, std::string(line));
        });
    }
    // The former sink goes back before the fixture is destroyed; otherwise a later log call would
    // write into a dead vector.
    void TearDown() override {
        Log::SetSink(previous);
        Settings::Clear();
    }
    // Searches the text of the captured lines and ignores their level; with nothing captured the
    // answer is false.
    bool AnyLineContains(const std::string& text) const {
        for (const auto& [level, line] : lines)
            if (line.find(text) != std::string::npos) return true;
        return false;
    }

    std::vector<std::pair<Log::Level, std::string>> lines;
    Log::Sink previous;
};

// The temporary stream closes at the end of its statement, so the file is complete when the path
// is returned. Binary mode keeps line endings as given, and an existing file of the same name is
// overwritten.
std::filesystem::path WriteTemp(const std::string& name, const std::string& text) {
    const auto path = std::filesystem::path(::testing::TempDir()) / name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

} // namespace

TEST_F(SettingsTest, ParsesSectionsKeysCommentsAndQuotes) {
    // The text starts with a UTF-8 byte order mark and mixes CRLF with LF endings. If the mark
    // were not removed, the first line would not begin with '#' and would be reported as
    // malformed.
    Settings::LoadText(
        "\xEF\xBB\xBF# deployment values\r\n"
        "[research]\r\n"
        "url = http://127.0.0.1:8787\r\n"
        "  token=abc#def;ghi  \n"
        "; a comment\n"
        "   # an indented comment\n"
        "\n"
        "[ Links ]\n"
        "Facebook = https://www.facebook.com/\n"
        "padded = \"  two spaces  \"\n"
        "equals = a=b=c\n"
        "empty =\n"
        "[toolbox]\n"
        "password = \"\n");
    struct Case {
        const char* section;
        const char* key;
        const char* value;
    };
    // The rows show that names ignore case and outer spaces, that the split is at the first '='
    // ("equals = a=b=c" gives "a=b=c"), and that a pair of quotes protects outer spaces and is
    // then removed.
    const Case cases[] = {
        {"research", "url", "http://127.0.0.1:8787"},
        {"research", "token", "abc#def;ghi"},   // no inline comments
        {"links", "facebook", "https://www.facebook.com/"},
        {"LINKS", "FaceBook", "https://www.facebook.com/"},
        {"links", "padded", "  two spaces  "},
        {"links", "equals", "a=b=c"},
        {"links", "empty", ""},
        {"toolbox", "password", "\""},           // a lone quote is kept
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.section) + "/" + c.key);
        EXPECT_TRUE(Settings::Has(c.section, c.key));
        // A fallback that differs from the stored values shows that a key with an empty value
        // still counts as present: links/empty gives "" and not "fallback".
        EXPECT_EQ(Settings::Get(c.section, c.key, "fallback"), c.value);
    }
    EXPECT_FALSE(Settings::Has("research", "missing"));
    EXPECT_EQ(Settings::Get("research", "missing", "fallback"), "fallback");
    EXPECT_FALSE(Settings::Has("links", "url"));   // keys belong to their section
    // Looking up a missing key is silent; the log is for malformed input.
    EXPECT_TRUE(lines.empty());
}

TEST_F(SettingsTest, MalformedLinesAreSkippedAndNamedByNumber) {
    Settings::LoadText(
        "orphan = before any section\n"   // 1
        "[research]\n"                    // 2
        "url = http://good\n"             // 3
        "just some words\n"               // 4
        " = value without key\n"          // 5
        "[unclosed\n"                     // 6
        "lost = 1\n"                      // 7
        "[]\n"                            // 8
        "[server]\n"                      // 9
        "port = 8787\n");                 // 10
    EXPECT_EQ(Settings::Get("research", "url"), "http://good");
    EXPECT_EQ(Settings::Get("server", "port"), "8787");
    EXPECT_FALSE(Settings::Has("research", "lost"));
    EXPECT_FALSE(Settings::Has("unclosed", "lost"));

    std::vector<std::string> expected = {"line 1 ", "line 4 ", "line 5 ", "line 6 ", "line 7 ", "line 8 "};
    // An assertion that stops the test, because the loop below indexes both vectors by the same i.
    ASSERT_EQ(lines.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NE(lines[i].second.find(expected[i]), std::string::npos) << lines[i].second;
        EXPECT_EQ(lines[i].first, Log::Level::Warning);
    }
}

TEST_F(SettingsTest, EnvironmentOverridesFileAndFallback) {
    Settings::LoadText("[research]\nurl = http://from-file\n");
    ::setenv("ALTUVO_RESEARCH_URL", "http://from-env", 1);
    ::setenv("ALTUVO_RESEARCH_TOKEN", "", 1);
    ::setenv("ALTUVO_ADS_BANNER_ID", "banner", 1);
    EXPECT_EQ(Settings::Get("research", "url"), "http://from-env");
    // Both spellings map to the same upper-case variable name.
    EXPECT_EQ(Settings::Get("Research", "URL"), "http://from-env");
    EXPECT_TRUE(Settings::Has("research", "token"));
    // A variable that is set but empty still overrides, so the result is "" and the fallback is
    // not used.
    EXPECT_EQ(Settings::Get("research", "token", "fallback"), "");
    // The hyphen in the key becomes an underscore in the variable's name, and no file entry is
    // needed for the variable to be found.
    EXPECT_EQ(Settings::Get("ads", "banner-id"), "banner");

    // Set changes the stored value beneath the environment. The variable keeps winning until it is
    // unset, and then the new value appears in place of the one from the file, so the environment
    // is consulted at lookup time.
    Settings::Set("research", "url", "http://set");
    EXPECT_EQ(Settings::Get("research", "url"), "http://from-env");
    ::unsetenv("ALTUVO_RESEARCH_URL");
    EXPECT_EQ(Settings::Get("research", "url"), "http://set");
    ::unsetenv("ALTUVO_RESEARCH_TOKEN");
    ::unsetenv("ALTUVO_ADS_BANNER_ID");
}

TEST_F(SettingsTest, EnvironmentNames) {
    struct Case {
        const char* section;
        const char* key;
        const char* name;
    };
    const Case cases[] = {
        {"research", "url", "ALTUVO_RESEARCH_URL"},
        {"Speech", "Key", "ALTUVO_SPEECH_KEY"},
        {"ads", "banner-id", "ALTUVO_ADS_BANNER_ID"},
        {"server", "max body", "ALTUVO_SERVER_MAX_BODY"},
        {"links", "f\xC3\xA9", "ALTUVO_LINKS_F__"},
    };
    // Letters are upper-cased, and a hyphen, a space or a non-ASCII byte becomes an underscore.
    // The accented letter is two bytes in UTF-8, so it gives two underscores.
    for (const auto& c : cases) EXPECT_EQ(Settings::EnvironmentName(c.section, c.key), c.name);
}

TEST_F(SettingsTest, NumbersAndNonNumbers) {
    Settings::LoadText(
        "[n]\n"
        "int = 15\n"
        "spaced = \" 5 \"\n"
        "plus = +2.5\n"
        "minus = -3\n"
        "word = abc\n"
        "unit = 5s\n"
        "signs = +-3\n"
        "blank =\n");
    struct Case {
        const char* key;
        double expected;
    };
    const Case numbers[] = {{"int", 15.0}, {"spaced", 5.0}, {"plus", 2.5}, {"minus", -3.0}, {"missing", 7.0}};
    // The fallback 7 appears among the expected results just for the missing key, which takes it
    // without a log line. The quoted " 5 " keeps its spaces as text but still reads as 5.
    for (const auto& c : numbers) EXPECT_DOUBLE_EQ(Settings::GetNumber("n", c.key, 7.0), c.expected) << c.key;
    EXPECT_TRUE(lines.empty());

    // The whole value has to be a number: "5s" is not read as 5, and "+-3" has one sign too many.
    // A blank value is reported, unlike a missing key.
    for (const char* key : {"word", "unit", "signs", "blank"}) {
        lines.clear();
        EXPECT_DOUBLE_EQ(Settings::GetNumber("n", key, 7.0), 7.0) << key;
        ASSERT_EQ(lines.size(), 1u) << key;
        EXPECT_NE(lines[0].second.find(key), std::string::npos);
    }
}

TEST_F(SettingsTest, NoValueEverReachesTheLog) {
    const std::string secret = "s3cr3t-Value";
    // The secret sits in five places: two ordinary values, a line without '=', an unclosed header
    // and a key outside any section. The parser complains about the last three, and those messages
    // must not quote the line.
    const auto file = WriteTemp("settings-secret.ini",
                                "[toolbox]\n"
                                "password = " + secret + "\n"
                                "salt " + secret + "\n"                 // malformed, no '='
                                "[" + secret + "\n"                     // unclosed section
                                + secret + " = x\n"                      // key outside a section
                                "[speech]\n"
                                "key = " + secret + "\n");
    // Malformed lines do not make Load fail; it still returns true and keeps the good entries.
    ASSERT_TRUE(Settings::Load(file));
    EXPECT_EQ(Settings::Get("toolbox", "password"), secret);
    EXPECT_DOUBLE_EQ(Settings::GetNumber("speech", "key", 1.0), 1.0);
    ::setenv("ALTUVO_SPEECH_REGION", secret.c_str(), 1);
    // The same rule for a value that comes from the environment and is not a number.
    EXPECT_DOUBLE_EQ(Settings::GetNumber("speech", "region", 1.0), 1.0);
    ::unsetenv("ALTUVO_SPEECH_REGION");

    EXPECT_FALSE(lines.empty());   // the bad lines and numbers were reported
    EXPECT_FALSE(AnyLineContains(secret));
    // The shorter text also catches a message that prints just the start of the value.
    EXPECT_FALSE(AnyLineContains("s3cr3t"));
}

TEST_F(SettingsTest, LoadMergesFilesAndReportsUnreadableOnes) {
    const auto first = WriteTemp("settings-first.ini", "[a]\nx = 1\ny = 1\n");
    const auto second = WriteTemp("settings-second.ini", "[a]\ny = 2\n");
    ASSERT_TRUE(Settings::Load(first));
    // The second file replaces y and leaves x alone, so the order of loading decides which value
    // wins. Replacing a value is not worth a log line.
    ASSERT_TRUE(Settings::Load(second));
    EXPECT_EQ(Settings::Get("a", "x"), "1");
    EXPECT_EQ(Settings::Get("a", "y"), "2");
    EXPECT_TRUE(lines.empty());

    EXPECT_FALSE(Settings::Load(std::filesystem::path(::testing::TempDir()) / "no-such-settings.ini"));
    ASSERT_EQ(lines.size(), 1u);
    // A file that cannot be read is an error, while a bad line inside a readable file is a
    // warning.
    EXPECT_EQ(lines[0].first, Log::Level::Error);
    EXPECT_EQ(Settings::Get("a", "x"), "1");   // a failed load keeps what was there

    Settings::Clear();
    EXPECT_FALSE(Settings::Has("a", "x"));
}

// The file shipped with the game must parse cleanly and hold the values the
// app and the research server start from.
TEST_F(SettingsTest, ShippedDefaultsParseCleanly) {
    // ALTUVO_SOURCE_DIR has to be defined by the build as the path of the source tree.
    ASSERT_TRUE(Settings::Load(std::filesystem::path(ALTUVO_SOURCE_DIR) / "content/settings/altuvo.ini"));
    // The streamed message is evaluated only on failure, so front() is not called on an empty
    // vector.
    EXPECT_TRUE(lines.empty()) << lines.front().second;
    // Variables set in the developer's shell would hide the values in the file, so they are
    // removed before the lookups.
    for (const char* var : {"ALTUVO_RESEARCH_URL", "ALTUVO_RESEARCH_TOKEN", "ALTUVO_SERVER_TOKEN",
                            "ALTUVO_RESEARCH_SCRIPT", "ALTUVO_SERVER_PORT"})
        ::unsetenv(var);
    EXPECT_EQ(Settings::Get("research", "url"), "http://127.0.0.1:8787");
    EXPECT_EQ(Settings::Get("research", "script"), "/altuvoFb_EN/database_QZR.php");
    EXPECT_FALSE(Settings::Get("research", "token").empty());
    // The client and the server section hold their own copy of the token, and the two must be
    // changed together.
    EXPECT_EQ(Settings::Get("research", "token"), Settings::Get("server", "token"));
    // With 0 as the fallback, a missing or non-numeric entry cannot pass for the expected number.
    EXPECT_DOUBLE_EQ(Settings::GetNumber("research", "connect_timeout", 0), 5);
    EXPECT_DOUBLE_EQ(Settings::GetNumber("research", "timeout", 0), 15);
    EXPECT_DOUBLE_EQ(Settings::GetNumber("server", "port", 0), 8787);
    EXPECT_DOUBLE_EQ(Settings::GetNumber("server", "max_body", 0), 65536);
    EXPECT_EQ(Settings::Get("links", "facebook"), "https://www.facebook.com/");
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(Settings::Get("links", "feedback").rfind("mailto:", 0), 0u);
    for (const char* key : {"password", "salt", "mask_alphabet"})
        EXPECT_TRUE(Settings::Has("toolbox", key)) << key;
    EXPECT_TRUE(Settings::Has("speech", "region"));
    EXPECT_TRUE(Settings::Has("speech", "key"));
    EXPECT_TRUE(Settings::Has("server", "data_dir"));
    // Checked again because GetNumber logs a line when a value is not a number.
    EXPECT_TRUE(lines.empty());
}
