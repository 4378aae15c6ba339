// The altuvo-speech-server program itself: its options and settings, and a
// run of the real executable on 127.0.0.1 that the toolkit's client talks
// to, stopped by SIGTERM.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>

#include "app/speech/SpeechServerApp.h"
#include "app/speech/SpeechServerOptions.h"
#include "engine/core/Settings.h"
#include "toolbox/speech/Authentication.h"
#include "toolbox/speech/SpeechManager.h"
#include "toolbox/speech/Synthesize.h"

// Passed to posix_spawn, so the server program inherits this process's environment.
extern char** environ;

namespace {

// engine::Settings is shared by the whole process, so it is cleared before and after each test;
// otherwise values read by one test could reach the next. The port variable is removed for the
// same reason, even when a test stops early.
class SpeechServerCommand : public ::testing::Test {
protected:
    std::filesystem::path dir;
    void SetUp() override {
        engine::Settings::Clear();
        std::string pattern = (std::filesystem::temp_directory_path() / "altuvo-speech-cmd-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override {
        engine::Settings::Clear();
        unsetenv("ALTUVO_SPEECH_SERVER_PORT");
        std::filesystem::remove_all(dir);
    }
    // Adds the program name as the first argument, as main would receive it. The pointers are
    // passed on as they are, so the strings behind them must live through the call.
    std::optional<SpeechServerOptions> Parse(std::vector<const char*> args, std::string& error) {
        args.insert(args.begin(), "altuvo-speech-server");
        return SpeechServerOptions::Parse(static_cast<int>(args.size()), args.data(), error);
    }
    // Writes the body under the [speech_server] section and returns the path. Callers keep the
    // returned string in a variable, because the argument lists hold only its c_str().
    std::string Settings(const std::string& body) {
        const auto f = dir / "speech.ini";
        std::ofstream(f) << "[speech_server]\n" << body;
        return f.string();
    }
};

} // namespace

// Shows which source wins. The file alone gives port 9100, key from-file and limit 500. Then the
// environment variable raises the port to 9200 over the file, and the command line replaces the
// key with K and the limit with 42.
TEST_F(SpeechServerCommand, OptionsFromSettingsEnvironmentAndCommandLine) {
    const std::string file = Settings("port = 9100\nkey = from-file\nmax_text = 500\nbind = 127.0.0.1\n");
    std::string error;
    auto o = Parse({"serve", "--settings", file.c_str()}, error);
    ASSERT_TRUE(o) << error;
    EXPECT_EQ(o->command, SpeechServerOptions::Command::Serve);
    EXPECT_EQ(o->port, 9100);
    EXPECT_EQ(o->key, "from-file");
    EXPECT_EQ(o->maxText, 500u);

    setenv("ALTUVO_SPEECH_SERVER_PORT", "9200", 1);
    // Drops the settings held from the first parse, so the second one starts afresh with the
    // environment variable in place.
    engine::Settings::Clear();
    o = Parse({"serve", "--settings", file.c_str(), "--key", "K", "--max-text", "42"}, error);
    ASSERT_TRUE(o) << error;
    EXPECT_EQ(o->port, 9200);
    EXPECT_EQ(o->key, "K");
    EXPECT_EQ(o->maxText, 42u);
}

TEST_F(SpeechServerCommand, BadOptionsAreRefusedWithoutEchoingTheKey) {
    const std::string noKey = Settings("port = 9100\n");
    const std::string missing = (dir / "missing.ini").string();
    // Each row pairs a command line with a piece of the reason it must give. 70000 lies above the
    // highest port, 65535, and a --key without a value breaks the rule that options come in pairs.
    // Most rows carry a recognisable key, which the loop then looks for in the message.
    const struct {
        std::vector<const char*> args;
        const char* reason;
    } table[] = {
        {{"serve", "--settings", noKey.c_str()}, "subscription key is needed"},
        {{"serve", "--settings", noKey.c_str(), "--port", "70000", "--key", "secret-k"}, "port"},
        {{"serve", "--settings", noKey.c_str(), "--port", "x", "--key", "secret-k"}, "port"},
        {{"serve", "--settings", noKey.c_str(), "--colour", "red", "--key", "secret-k"}, "unknown option"},
        {{"serve", "--settings", noKey.c_str(), "--key"}, "pairs"},
        {{"serve", "--settings", missing.c_str(), "--key", "secret-k"}, "cannot read"},
        {{"speak"}, "unknown command"},
    };
    for (const auto& row : table) {
        std::string error;
        // Clears what the row before may have loaded, so each row is judged by its own file and
        // options.
        engine::Settings::Clear();
        EXPECT_FALSE(Parse(row.args, error)) << row.reason;
        EXPECT_NE(error.find(row.reason), std::string::npos) << error;
        EXPECT_EQ(error.find("secret-k"), std::string::npos) << error;
    }
    // Main writes to the streams it is given, so the help text can be checked without starting a
    // process.
    std::ostringstream out, err;
    const char* help[] = {"altuvo-speech-server", "--help"};
    EXPECT_EQ(SpeechServerApp::Main(2, help, out, err), 0);
    EXPECT_NE(out.str().find("usage: altuvo-speech-server serve"), std::string::npos);
}

// Follows one server process from start to stop: find its port in the log, be refused with a wrong
// key, get a token with the right one, have a sentence spoken, then end it with SIGTERM and look
// through the log.
TEST_F(SpeechServerCommand, TheRealProgramServesTheClientAndStopsOnSigterm) {
    const std::string log = (dir / "server.log").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's stderr goes to a file the test can read while the server runs; its stdout is
    // thrown away.
    posix_spawn_file_actions_addopen(&actions, 2, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    // With port 0 the system picks a free port, which the test can learn only from the server's
    // log.
    const char* argv[] = {SPEECH_SERVER_BIN, "serve", "--port", "0", "--key", "cmd-key", nullptr};
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, SPEECH_SERVER_BIN, &actions, nullptr, const_cast<char**>(argv), environ), 0);
    posix_spawn_file_actions_destroy(&actions);

    int port = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (port == 0 && std::chrono::steady_clock::now() < end) {
        std::ifstream in(log);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::smatch m;
        if (std::regex_search(text, m, std::regex("serving on 127\\.0\\.0\\.1:([0-9]+)"))) port = std::stoi(m[1]);
        else std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_GT(port, 0);
    const std::string base = "http://127.0.0.1:" + std::to_string(port);

    CognitiveServicesTTS::Authentication wrong;
    // The failure travels through the future, so it is get() that throws.
    EXPECT_THROW(wrong.Authenticate(base + "/sts/v1.0/issueToken", "other-key").get(), std::runtime_error);
    CognitiveServicesTTS::Authentication auth;
    const std::string token = auth.Authenticate(base + "/sts/v1.0/issueToken", "cmd-key").get();
    CognitiveServicesTTS::Synthesize::InputOptions o;
    o.RequestUri = base + "/cognitiveservices/v1";
    o.Text = "Heads down, stay down.";
    o.AuthorizationToken = "Bearer " + token;
    CognitiveServicesTTS::Synthesize synth;
    const auto r = synth.Speak(nullptr, o).get();
    ASSERT_TRUE(r.Succeeded()) << r.error;
    std::vector<float> samples;
    int count = 0, frequency = 0;
    std::string error;
    // The span only views the bytes held by r.audio, so r has to stay alive and unchanged while
    // the samples are decoded.
    const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(r.audio.data()), r.audio.size());
    ASSERT_TRUE(ostrane::SpeechManager::AudioWithHeaderToSamples(bytes, samples, count, frequency, error)) << error;
    EXPECT_EQ(frequency, 24000);
    // At 24000 samples a second, more than 24000 samples means over a second of sound for a single
    // channel, so a bare header or a short click would not pass.
    EXPECT_GT(count, 24000);

    ASSERT_EQ(kill(pid, SIGTERM), 0);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // The exit status has a meaning only after a normal exit. This also shows that the server
    // handled SIGTERM itself, since the signal's default action would have killed it.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // Read only after waitpid, when the server can write no more, so the searches cover its
    // complete log, shutdown included.
    std::ifstream in(log);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("speech server: stopping"), std::string::npos);
    EXPECT_EQ(text.find("cmd-key"), std::string::npos);   // the key never reaches the log
    EXPECT_EQ(text.find(token), std::string::npos);
}
