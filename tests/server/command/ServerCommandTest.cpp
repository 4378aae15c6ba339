/*
 * Checks the research server in process, from decoding a form body and reading options to dumping,
 * exporting and reopening its log. The command tests share a fixture that writes a settings file
 * into a temporary folder; a test rewrites that file when it needs other values. From there it
 * goes either through Parse, which stops at the options, or through Run, which executes the whole
 * program with captured output. Engine settings are shared by the process, so both helpers clear
 * them before each call. The form and log tests need no fixture.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

#include "app/server/FormFields.h"
#include "app/server/ServerApp.h"
#include "app/server/ServerLogFile.h"
#include "app/server/ServerOptions.h"
#include "app/server/SqliteResearchStore.h"
#include "engine/core/Log.h"
#include "engine/core/Settings.h"

namespace {

// Covers the decoding rules: a plus sign is a blank, percent escapes take hex digits of either
// case, only the first equals sign splits name from value, and empty pieces between ampersands are
// skipped. Names are decoded like values, so "D%61ta" is found as "Data".
TEST(ServerForm, DecodesFieldsOfAUrlEncodedBody) {
    struct Case {
        const char* body;
        std::vector<std::pair<const char*, const char*>> fields; // name, expected value
    };
    const std::vector<Case> cases = {
        {"FunctionName=2&Data=a%3Bb%2Cc&IdSetting=t", {{"FunctionName", "2"}, {"Data", "a;b,c"}, {"IdSetting", "t"}}},
        {"Data=two+words%20here", {{"Data", "two words here"}}},
        {"Data=%C3%A9%e2%9C%88", {{"Data", "\xc3\xa9\xe2\x9c\x88"}}},
        {"Data=a=b", {{"Data", "a=b"}}},
        {"Data=&Other", {{"Data", ""}, {"Other", ""}}},
        {"&&Data=x&&", {{"Data", "x"}}},
        {"D%61ta=x", {{"Data", "x"}}},
    };
    for (const auto& c : cases) {
        const auto form = FormFields::Parse(c.body);
        ASSERT_TRUE(form) << c.body;
        // Only the listed fields are looked up; a surplus field in the parsed form would not fail
        // the case.
        for (const auto& [name, value] : c.fields) {
            const std::string* found = form->Find(name);
            ASSERT_NE(found, nullptr) << c.body << " " << name;
            EXPECT_EQ(*found, value) << c.body << " " << name;
        }
    }
    const auto nul = FormFields::Parse("Data=a%00b");
    ASSERT_TRUE(nul);
    // The length 3 is given because a plain literal would end at the NUL. The decoded value must
    // keep the byte and what follows it.
    EXPECT_EQ(*nul->Find("Data"), std::string("a\0b", 3));
    EXPECT_EQ(FormFields::Parse("Data=x")->Find("data"), nullptr) << "names are case-sensitive";
    EXPECT_EQ(FormFields::Parse("")->Find("Data"), nullptr);
}

// An escape must have two hex digits, in names as well as in values. A repeated name is refused
// too, and it is compared after decoding: "D%61ta" counts as a second "Data".
TEST(ServerForm, RefusesMalformedBodies) {
    for (const char* body : {"Data=%", "Data=%4", "Data=abc%zz", "Data=%g0", "Da%ta=x", "Data=1&Data=2", "Data=1&D%61ta=2"})
        EXPECT_FALSE(FormFields::Parse(body)) << body;
}

TEST(ServerForm, BoundsTheNumberOfFields) {
    // Three fields give "f0=1&f1=1&f2=1". The names are all distinct, so a refusal here cannot
    // come from the rule against repeated names.
    auto form = [](std::size_t fields) {
        std::string body;
        for (std::size_t i = 0; i < fields; ++i) body += (i ? "&f" : "f") + std::to_string(i) + "=1";
        return body;
    };
    // The limit itself is still accepted; one field more is refused.
    EXPECT_TRUE(FormFields::Parse(form(FormFields::maxFields)));
    EXPECT_FALSE(FormFields::Parse(form(FormFields::maxFields + 1)));
    // 64 KB of distinct names: refused after the first few, without
    // comparing every name with every other.
    EXPECT_FALSE(FormFields::Parse(form(8000)));
}

class ServerCommand : public ::testing::Test {
protected:
    std::filesystem::path dir;
    std::filesystem::path settings;

    void SetUp() override {
        // mkdtemp replaces the six X characters in place, so it needs a writable string, and the
        // pattern holds the real folder name afterwards.
        std::string pattern = (std::filesystem::temp_directory_path() / "altuvo-command-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        settings = dir / "research-server.ini";
        // The file binds to a public address, so its token has to be long enough for that. Tests
        // that use the file unchanged would otherwise be refused before they reach what they
        // check.
        WriteSettings("[server]\nport = 9001\ntoken = file-token-0123456789\nmax_body = 2048\nthreads = 3\n"
                      "bind = 0.0.0.0\ntest_text = probe;text\ndata_dir = " + (dir / "from-file").string() + "\n");
        engine::Settings::Clear();
    }

    void TearDown() override {
        std::error_code ec;
        // The error_code overload keeps a failed removal from throwing out of TearDown.
        std::filesystem::remove_all(dir, ec);
    }

    void WriteSettings(const std::string& text) { std::ofstream(settings) << text; }

    std::optional<ServerOptions> Parse(std::vector<std::string> args, std::string& error) {
        // The program name takes the place of argv[0]. It is inserted before the pointers are
        // collected, since inserting moves the strings and would leave earlier c_str() results
        // dangling.
        args.insert(args.begin(), "altuvo-research-server");
        std::vector<const char*> argv;
        for (const auto& a : args) argv.push_back(a.c_str());
        engine::Settings::Clear();
        return ServerOptions::Parse(static_cast<int>(argv.size()), argv.data(), error);
    }

    // Runs the program as main would and returns its exit status. Both output strings are
    // overwritten on each call, so a test can reuse them without clearing them first.
    int Run(std::vector<std::string> args, std::string& out, std::string& err) {
        args.insert(args.begin(), "altuvo-research-server");
        std::vector<const char*> argv;
        for (const auto& a : args) argv.push_back(a.c_str());
        engine::Settings::Clear();
        std::ostringstream o, e;
        const int status = ServerApp::Main(static_cast<int>(argv.size()), argv.data(), o, e);
        out = o.str();
        err = e.str();
        return status;
    }
};

// Whether a token is good enough depends on the bind address: loopback accepts a short or a
// development token, a public address accepts neither. A token file takes precedence over a token
// in the settings, which is why the case holding both the development token and a file is served
// on 0.0.0.0.
TEST_F(ServerCommand, ATokenThatOthersCouldGuessIsRefusedOnAPublicBind) {
    const auto tokenFile = dir / "token";
    std::ofstream(tokenFile) << "from-the-file-0123456789abcdef\n";
    // At 22 characters this is longer than the 20-character token accepted below, so length alone
    // would let it through. It is refused for being equal to development_token.
    const std::string dev = "altuvo-local-dev-token";
    struct Case {
        const char* what;
        std::string settings;
        bool serves;
        const char* errorPart;
    };
    const std::string base = "[server]\ndevelopment_token = " + dev + "\ndata_dir = " + (dir / "d").string() + "\n";
    const std::vector<Case> cases = {
        {"development token on 0.0.0.0", base + "bind = 0.0.0.0\ntoken = " + dev + "\n", false, "development token"},
        {"development token on ::", base + "bind = ::\ntoken = " + dev + "\n", false, "development token"},
        {"development token on 127.0.0.1", base + "bind = 127.0.0.1\ntoken = " + dev + "\n", true, ""},
        {"short token on 0.0.0.0", base + "bind = 0.0.0.0\ntoken = short-token\n", false, "too short"},
        {"blanks on 0.0.0.0", base + "bind = 0.0.0.0\ntoken = a               b\n", false, "too short"},
        {"short token on ::1", base + "bind = ::1\ntoken = short\n", true, ""},
        {"long token on 0.0.0.0", base + "bind = 0.0.0.0\ntoken = 0123456789abcdef0123\n", true, ""},
        {"a host name that only looks like loopback", base + "bind = 127.example.org\ntoken = short\n", false, "too short"},
        {"token file on 0.0.0.0", base + "bind = 0.0.0.0\ntoken = " + dev + "\ntoken_file = " + tokenFile.string() + "\n", true, ""},
        {"missing token file", base + "token_file = " + (dir / "none").string() + "\n", false, "token file"},
    };
    for (const auto& c : cases) {
        WriteSettings(c.settings);
        std::string error;
        const auto options = Parse({"serve", "--settings", settings.string()}, error);
        EXPECT_EQ(static_cast<bool>(options), c.serves) << c.what << ": " << error;
        // A case that serves has an empty errorPart, so the message is searched only for refusals.
        if (!c.serves) {
            EXPECT_NE(error.find(c.errorPart), std::string::npos) << c.what << ": " << error;
        }
        // Checked for served and refused cases alike: what the token file contains must not turn
        // up in the message.
        EXPECT_EQ(error.find("from-the-file"), std::string::npos) << error;
    }
    // Now the file is the only source of the token, so the value can be compared exactly.
    WriteSettings(base + "bind = 0.0.0.0\ntoken_file = " + tokenFile.string() + "\n");
    std::string error;
    const auto options = Parse({"serve", "--settings", settings.string()}, error);
    ASSERT_TRUE(options) << error;
    EXPECT_EQ(options->token, "from-the-file-0123456789abcdef") << "the first line, without its line break";
}

// Each parse adds one source on top of the previous ones: the port goes from 9001 in the file to
// 9002 in the environment to 0 on the command line. Values such as maxBody differ between file and
// arguments, so a wrong order shows up.
TEST_F(ServerCommand, SettingsFileThenEnvironmentThenCommandLine) {
    std::string error;
    const auto fromFile = Parse({"serve", "--settings", settings.string()}, error);
    ASSERT_TRUE(fromFile) << error;
    EXPECT_EQ(fromFile->command, ServerOptions::Command::Serve);
    EXPECT_EQ(fromFile->port, 9001);
    EXPECT_EQ(fromFile->token, "file-token-0123456789");
    EXPECT_EQ(fromFile->maxBody, 2048u);
    EXPECT_EQ(fromFile->threads, 3);
    EXPECT_EQ(fromFile->bindAddress, "0.0.0.0");
    // The semicolon belongs to the value; the settings reader must not take it for the start of a
    // comment.
    EXPECT_EQ(fromFile->testText, "probe;text");
    EXPECT_EQ(fromFile->dataDir, dir / "from-file");
    EXPECT_EQ(fromFile->storage, ServerOptions::Storage::Sqlite);

    // The last argument makes setenv replace a value the shell may already have set. Both
    // variables stay set during the third parse, so the arguments have to win over them.
    setenv("ALTUVO_SERVER_TOKEN", "env-token-0123456789", 1);
    setenv("ALTUVO_SERVER_PORT", "9002", 1);
    const auto fromEnv = Parse({"serve", "--settings", settings.string()}, error);
    ASSERT_TRUE(fromEnv) << error;
    EXPECT_EQ(fromEnv->token, "env-token-0123456789");
    EXPECT_EQ(fromEnv->port, 9002);

    const auto fromArgs = Parse({"serve", "--settings", settings.string(), "--port", "0", "--token", "arg-token-0123456789",
                                 "--data-dir", (dir / "d").string(), "--bind", "127.0.0.1", "--max-body", "4096"},
                                error);
    // Unset before the assertion on fromArgs, because a failing ASSERT leaves the test at once and
    // the variables would stay set for later tests.
    unsetenv("ALTUVO_SERVER_TOKEN");
    unsetenv("ALTUVO_SERVER_PORT");
    ASSERT_TRUE(fromArgs) << error;
    EXPECT_EQ(fromArgs->token, "arg-token-0123456789");
    EXPECT_EQ(fromArgs->port, 0);
    EXPECT_EQ(fromArgs->dataDir, dir / "d");
    EXPECT_EQ(fromArgs->bindAddress, "127.0.0.1");
    EXPECT_EQ(fromArgs->maxBody, 4096u);
}

// Every refusal must name its cause without repeating a secret. "--token=s3cret-value" is reported
// as "--token" only, and a stray argument is not quoted at all, since it could be a misplaced
// token.
TEST_F(ServerCommand, BadCommandLinesAreRefusedWithoutEchoingSecrets) {
    const std::string s = settings.string();
    struct Case {
        std::vector<std::string> args;
        const char* errorPart;
    };
    // Numbers must be in range and consist of digits to the end: 70000 is above the highest port,
    // 65535, and "80x" has a trailing letter. Options tied to one command are refused with the
    // others, and export insists on --csv.
    const std::vector<Case> cases = {
        {{}, "no command"},
        {{"serve", "--settings", s, "--port", "70000"}, "port"},
        {{"serve", "--settings", s, "--port", "80x"}, "port"},
        {{"serve", "--settings", s, "--threads", "0"}, "threads"},
        {{"serve", "--settings", s, "--max-body", "12"}, "max_body"},
        {{"serve", "--settings", s, "--storage", "files"}, "storage"},
        {{"serve", "--settings", s, "--storage", "postgres"}, "connection string"},
        {{"serve", "--settings", s, "--port"}, "needs a value"},
        {{"serve", "--settings", s, "--token=s3cret-value"}, "unknown argument: --token"},
        {{"serve", "--settings", s, "s3cret-value"}, "unknown argument"},
        {{"serve", "--settings", s, "--profiles"}, "dump"},
        {{"export", "--settings", s}, "--csv"},
        {{"dump", "--csv", "--settings", s}, "--csv belongs to export"},
        {{"stats", "--csv", "--settings", s}, "--csv belongs to export"},
        {{"stats", "--profiles", "--settings", s}, "dump"},
        {{"stats", "stats", "--settings", s}, "unknown argument"},
        {{"serve", "--settings", (dir / "missing.ini").string()}, "cannot read"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(Parse(c.args, error)) << c.errorPart;
        EXPECT_NE(error.find(c.errorPart), std::string::npos) << error;
        EXPECT_EQ(error.find("s3cret-value"), std::string::npos) << error;
        // This token is in the settings file of every case except the one whose file is missing.
        EXPECT_EQ(error.find("file-token"), std::string::npos) << error;
    }

    // Serving needs a token; dumping does not.
    WriteSettings("[server]\ntoken =\n");
    std::string error;
    EXPECT_FALSE(Parse({"serve", "--settings", s, "--data-dir", dir.string()}, error));
    EXPECT_NE(error.find("token"), std::string::npos) << error;
    EXPECT_TRUE(Parse({"dump", "--settings", s, "--data-dir", dir.string()}, error)) << error;

    std::string out, err;
    // A bad command line exits with 2 and prints the usage. Status 1 is what the tests below
    // expect when the store is missing or cannot be opened.
    EXPECT_EQ(Run({"serve", "--settings", s, "--port", "x"}, out, err), 2);
    EXPECT_NE(err.find("usage:"), std::string::npos);
}

TEST_F(ServerCommand, DataFolderDefaultsToTheUsersDataHome) {
    // An empty data_dir counts as not set, so the folder is derived from XDG_DATA_HOME with the
    // program's name below it.
    WriteSettings("[server]\ntoken = t\ndata_dir =\n");
    setenv("XDG_DATA_HOME", (dir / "xdg").c_str(), 1);
    std::string error;
    const auto options = Parse({"serve", "--settings", settings.string()}, error);
    ASSERT_TRUE(options) << error;
    EXPECT_EQ(options->dataDir, dir / "xdg" / "altuvo-research-server");
}

TEST_F(ServerCommand, DumpPrintsStoredLinesAndProfilesOneALine) {
    const auto data = dir / "data";
    std::filesystem::create_directories(data);
    {
        // The inner block closes the store before Run opens the same file.
        SqliteResearchStore store;
        ASSERT_TRUE(store.Open(data / SqliteResearchStore::fileName));
        store.StoreLine("u-1;[05/03/2026][09:07:41][00];sessionId:ab,type:START,bundleVersion:14");
        store.StoreLine("u-1;[05/03/2026][09:07:45][01];sessionId:ab,type:GAME,level:SCN_A");
        // A stored line may hold control characters. The dump writes them as hex escapes and
        // doubles the backslash, so one record remains one output line and an escape cannot be
        // confused with stored text.
        store.StoreLine("odd\nline\twith \\ and \x01");
        // Identical to the first line. The dump below shows it once, so storing a line again adds
        // nothing.
        store.StoreLine("u-1;[05/03/2026][09:07:41][00];sessionId:ab,type:START,bundleVersion:14");
        store.StoreProfile("u-2", "u-2;platform:MOBILE_AND");
        store.StoreProfile("u-1", "u-1;platform:MOBILE_AND");
    }
    std::string out, err;
    ASSERT_EQ(Run({"dump", "--settings", settings.string(), "--data-dir", data.string()}, out, err), 0) << err;
    EXPECT_EQ(out,
              "u-1;[05/03/2026][09:07:41][00];sessionId:ab,type:START,bundleVersion:14\n"
              "u-1;[05/03/2026][09:07:45][01];sessionId:ab,type:GAME,level:SCN_A\n"
              "odd\\x0aline\\x09with \\\\ and \\x01\n");
    ASSERT_EQ(Run({"dump", "--profiles", "--settings", settings.string(), "--data-dir", data.string()}, out, err), 0) << err;
    // A tab separates the user from the record. u-1 comes first although u-2 was stored first.
    EXPECT_EQ(out, "u-1\tu-1;platform:MOBILE_AND\nu-2\tu-2;platform:MOBILE_AND\n");

    ASSERT_EQ(Run({"export", "--csv", "--settings", settings.string(), "--data-dir", data.string()}, out, err), 0) << err;
    // rfind with position 0 tests only the start of the text, so this means "begins with".
    EXPECT_EQ(out.rfind("user,platform,timestamp,number,session,type,level,time,bundleVersion,", 0), 0u) << out;
    // ",other,line" is eleven characters long, hence the 11 before the first line break.
    EXPECT_EQ(out.substr(out.find('\n') - 11, 11), ",other,line");
    // One break ends the header, three end the rows, and one lies inside the quoted cell of the
    // odd line: 1 + 3 + 1 = 5.
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 5) << "a header and three rows, one of them two lines long:\n" << out;

    // Nothing stored yet: an error, and no store is created by looking.
    const auto empty = dir / "empty";
    EXPECT_EQ(Run({"dump", "--settings", settings.string(), "--data-dir", empty.string()}, out, err), 1);
    EXPECT_EQ(out, "");
    EXPECT_FALSE(std::filesystem::exists(empty / SqliteResearchStore::fileName));
}

TEST_F(ServerCommand, ServeRefusesAStoreItCannotOpen) {
    const auto data = dir / "data";
    std::filesystem::create_directories(data);
    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // Run reads it.
    std::ofstream(data / SqliteResearchStore::fileName) << "not a database";
    std::string out, err;
    EXPECT_EQ(Run({"serve", "--settings", settings.string(), "--data-dir", data.string(), "--port", "0"}, out, err), 1);
    // Failing is not enough: the file may be something the user still needs, so it must be left as
    // it was and not replaced by a new store.
    std::ifstream in(data / SqliteResearchStore::fileName);
    std::string kept;
    std::getline(in, kept);
    EXPECT_EQ(kept, "not a database");
}

} // namespace

namespace {

TEST(ServerLog, AReopenAfterTheFileWasMovedWritesANewFile) {
    std::string pattern = (std::filesystem::temp_directory_path() / "altuvo-log-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const std::filesystem::path dir = pattern;
    auto read = [](const std::filesystem::path& file) {
        std::ifstream in(file);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    };
    {
        // The log lives in its own block so that it is closed before the two files are read back.
        ServerLogFile log;
        ASSERT_TRUE(log.Open(dir / "server.log"));
        engine::Log::Info("before the rotation");
        std::filesystem::rename(dir / "server.log", dir / "server.log.1"); // as logrotate does
        // A rename does not affect a file that is already open, so this message still lands in
        // server.log.1. Only Reopen goes back to the original name and creates a new file there.
        engine::Log::Info("still the old file");
        log.Reopen(); // SIGHUP
        engine::Log::Info("after the rotation");
    }
    const std::string old = read(dir / "server.log.1");
    const std::string now = read(dir / "server.log");
    EXPECT_NE(old.find("info before the rotation"), std::string::npos) << old;
    EXPECT_NE(old.find("still the old file"), std::string::npos) << old;
    EXPECT_EQ(old.find("after the rotation"), std::string::npos) << old;
    EXPECT_NE(now.find("after the rotation"), std::string::npos) << now;
    EXPECT_EQ(now.find("before the rotation"), std::string::npos) << now;
    // "2026-03-05T09:07:41Z info ..."
    EXPECT_EQ(old.size() > 21 ? old.substr(10, 1) + old.substr(19, 2) : std::string(), "TZ ") << old;
    std::filesystem::remove_all(dir);
}

} // namespace
