// The game refuses to start when a toolkit protection value is missing or
// malformed, and says which one (never its value).
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct GameRun {
    int status = -1;
    std::string output;   // stdout and stderr
};

// The variables are set through env, so they reach only the started program and not this test
// process. Both output streams are joined in one pipe, since a value could leak through either.
GameRun Start(const std::string& environment, const std::filesystem::path& dataDir) {
    GameRun r;
    const std::string cmd = "env ALTUVO_RESEARCH_URL=http://127.0.0.1:9 " + environment + " " +
                            std::string(ALTUVO_APP_BINARY) + " --headless --frames 2 --data-dir " + dataDir.string() +
                            " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    std::array<char, 4096> buf{};
    while (std::size_t n = std::fread(buf.data(), 1, buf.size(), p)) r.output.append(buf.data(), n);
    const int st = pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

} // namespace

TEST(StartupSettingsTest, ABrokenToolboxValueStopsTheStartByName) {
    const auto dir = std::filesystem::temp_directory_path() / ("altuvo-startup-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    struct Case {
        std::string environment;
        std::string named;
        std::string secret;   // must not appear in the output
    };
    // Each row breaks one value and leaves the others alone, so the name in the message must be
    // that of the broken one. For the salt only the last four characters are searched for, which
    // also catches a message that quotes just the end of it.
    const Case cases[] = {
        {"ALTUVO_TOOLBOX_SALT=00112233445566778899aabbccddeeZZ", "[toolbox] salt", "eeZZ"},
        {"ALTUVO_TOOLBOX_PASSWORD=too-short-secret", "[toolbox] password", "too-short-secret"},
        {"ALTUVO_TOOLBOX_MASK_ALPHABET=", "[toolbox] mask_alphabet", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.environment);
        const GameRun run = Start(c.environment, dir);
        EXPECT_NE(run.status, 0);
        EXPECT_NE(run.output.find(c.named), std::string::npos) << run.output;
        // An empty string is found at position 0 of any text, so a row without a secret has to
        // skip this check.
        if (!c.secret.empty()) {
            EXPECT_EQ(run.output.find(c.secret), std::string::npos) << run.output;
        }
    }
    // The same command without a broken value exits with 0, which shows that the failures above
    // come from the values and not from the setup.
    EXPECT_EQ(Start("", dir).status, 0);   // the shipped development values start
    std::filesystem::remove_all(dir);
}
