// The altuvo command line, parsed and run as a person would run it.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "app/altuvo/CommandLine.h"

namespace {
// Puts the program name in front, because Parse expects the layout of main's argv with the options
// from index 1 on. The vector is a copy, so the caller's words stay unchanged.
std::optional<CommandLine> ParseWords(std::vector<const char*> words, std::string& error) {
    words.insert(words.begin(), "altuvo");
    return CommandLine::Parse(static_cast<int>(words.size()), words.data(), error);
}

struct Outcome {
    // Stays -1 when the command cannot be started or does not exit normally, so it matches no
    // expected exit status.
    int status = -1;
    std::string out;
};

// Runs the program through the shell and collects its stdout; stderr is dropped. The arguments are
// not quoted, so a space inside one would split it.
Outcome Execute(const std::string& args) {
    Outcome r;
    const std::string cmd = std::string(ALTUVO_APP_BINARY) + " " + args + " 2>/dev/null";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    std::array<char, 4096> buf{};
    while (std::size_t n = std::fread(buf.data(), 1, buf.size(), p)) r.out.append(buf.data(), n);
    const int st = pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}
} // namespace

TEST(CommandLineTest, OptionsAreParsed) {
    std::string error;
    // Gives the options together in one line, so the test also shows that each takes only its own
    // value and leaves the next option alone.
    auto c = ParseWords({"--headless", "--frames", "10", "--seconds", "2.5", "--dt", "0.02", "--data-dir", "/tmp/x",
                         "--settings", "s.ini", "--scene", "Altuvo_Male", "--editor", "--size", "1600x900",
                         "--script", "a.script", "--screenshot", "out.png", "--safe-insets", "0,60,0,40"},
                        error);
    ASSERT_TRUE(c) << error;
    EXPECT_TRUE(c->headless);
    EXPECT_TRUE(c->editor);
    EXPECT_EQ(c->frames, 10);
    EXPECT_DOUBLE_EQ(*c->seconds, 2.5);
    // 0.02 has no exact binary form, so the comparison is made as float with a small tolerance.
    EXPECT_FLOAT_EQ(*c->dt, 0.02f);
    EXPECT_EQ(c->dataDir, "/tmp/x");
    EXPECT_EQ(c->settingsFile, "s.ini");
    EXPECT_EQ(c->scene, "Altuvo_Male");
    EXPECT_EQ(c->width, 1600);
    EXPECT_EQ(c->height, 900);
    EXPECT_EQ(c->script, "a.script");
    EXPECT_EQ(c->screenshot, "out.png");
    EXPECT_EQ(c->safeInsets, (std::vector<float>{0, 60, 0, 40}));

    // Words after the options form the command, which keeps its own arguments in order.
    auto prefs = ParseWords({"--data-dir", "d", "prefs", "list"}, error);
    ASSERT_TRUE(prefs);
    EXPECT_EQ(prefs->command, (std::vector<std::string>{"prefs", "list"}));
}

TEST(CommandLineTest, BadOptionsAreRefusedWithAReason) {
    // Covers missing values, text in place of numbers, values out of range (a dt of 0 or 2), and
    // inset lists that do not hold exactly four non-negative numbers.
    const std::vector<std::vector<const char*>> bad = {
        {"--frames"},          {"--frames", "ten"},  {"--frames", "-1"},     {"--dt", "0"},
        {"--dt", "2"},         {"--size", "1280"},   {"--size", "10x10"},    {"--size", "axb"},
        {"--seconds", "soon"}, {"--bogus"},          {"prefs"},              {"prefs", "drop"},
        {"--safe-insets", "0,60,0"}, {"--safe-insets", "0,60,0,40,1"}, {"--safe-insets", "0,-1,0,0"}, {"--safe-insets", "a,b,c,d"},
    };
    for (const auto& words : bad) {
        // A fresh string for each row, so a reason left by the row before cannot pass for this
        // one's.
        std::string error;
        EXPECT_FALSE(ParseWords(words, error)) << words[0];
        EXPECT_FALSE(error.empty()) << words[0];
    }
}

TEST(CommandLineTest, AHeadlessRunLeavesItsSessionInTheStore) {
    // The process id keeps test processes running side by side in separate folders; the removal
    // clears leftovers from an earlier process with the same id.
    const auto dir = std::filesystem::temp_directory_path() / ("altuvo-cli-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    // Keep the run offline so nothing waits on a research server.
    setenv("ALTUVO_RESEARCH_URL", "http://127.0.0.1:9", 1);
    const Outcome game = Execute("--headless --frames 5 --data-dir " + dir.string());
    EXPECT_EQ(game.status, 0);

    const Outcome list = Execute("--data-dir " + dir.string() + " prefs list");
    EXPECT_EQ(list.status, 0);
    // The tab ends the key in the listing, so BackLog_0 is matched as a whole key.
    EXPECT_NE(list.out.find("BackLog_0\t"), std::string::npos) << list.out;
    EXPECT_NE(list.out.find("type:START"), std::string::npos) << list.out;
    EXPECT_NE(list.out.find("type:END"), std::string::npos) << list.out;

    // A refused command line has its own exit status, 2.
    EXPECT_EQ(Execute("--frames nope").status, 2);
    const Outcome version = Execute("--version");
    EXPECT_EQ(version.status, 0);
    // Searching backwards from position 0 can only match at the start, which makes this a prefix
    // test.
    EXPECT_EQ(version.out.rfind("altuvo ", 0), 0u);
    std::filesystem::remove_all(dir);
}
