// One scripted offscreen run of the toolkit scene in the real executable
// (real GL frames through SDL's offscreen driver), its screenshots compared
// with those of a run without input: the first frame shows the same
// picture, each state the script reaches shows another one.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/render/Texture.h"
#include "tests/support/ImageDifference.h"

namespace fs = std::filesystem;

namespace {

struct Shots : ::testing::Test {
    fs::path dir;
    void SetUp() override {
        dir = fs::temp_directory_path() / ("altuvo-toolkit-shots-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    // The command that runs the game offscreen with a script.
    std::string Command(const std::string& name, const std::string& script) {
        const fs::path file = dir / (name + ".script");
        std::ofstream(file) << "clock real\n" << script;
        // In a sanitizer build the Mesa driver's allocations kept past exit
        // would fail the run (see tests/support/NoLeakCheck.cpp): leak checks
        // are off for the child, the other checks stay on.
        const std::string cmd = std::string("SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null ASAN_OPTIONS=detect_leaks=0 '") + ALTUVO_EXE +
                                "' --scene Toolkit --size 600x1000 --safe-insets 0,60,0,40 --dt 0.0166667 --data-dir '" +
                                (dir / (name + "-data")).string() + "' --script '" + file.string() + "' > '" +
                                (dir / (name + ".log")).string() + "' 2>&1";
        return cmd;
    }
    // Both runs at once; true when both exit cleanly.
    static bool RunBoth(const std::string& a, const std::string& b) {
        const std::string cmd = "(" + a + ") & p=$!; (" + b + "); q=$?; wait $p && [ $q -eq 0 ]";
        return std::system(cmd.c_str()) == 0;
    }
    std::shared_ptr<engine::Texture> Shot(const std::string& name) const {
        return engine::Texture::FromPng((dir / (name + ".png")).string());
    }
};

} // namespace

TEST_F(Shots, EachStateOfTheScriptedRunDiffersFromTheRunWithoutInput) {
    const std::vector<std::string> states = {"main", "options", "popup", "paused"};
    const std::string shots = "at 1.0 screenshot " + (dir / "X-main.png").string() + "\n" +
                              "at 2.0 screenshot " + (dir / "X-options.png").string() + "\n" +
                              "at 3.5 screenshot " + (dir / "X-popup.png").string() + "\n" +
                              "at 4.6 screenshot " + (dir / "X-paused.png").string() + "\n" + "at 5.0 quit\n";
    auto named = [&](const std::string& prefix) {
        std::string s = shots;
        for (std::size_t at; (at = s.find("X-")) != std::string::npos;) s.replace(at, 2, prefix + "-");
        return s;
    };
    ASSERT_TRUE(RunBoth(Command("still", named("still")),
                        Command("played", named("played") + "at 1.2 click @Options\nat 2.2 key escape\nat 2.7 click @About\n"
                                                            "at 3.7 key escape\nat 4.2 focus lost\n")));
    for (const auto& s : states) {
        ASSERT_TRUE(Shot("still-" + s)) << s;
        ASSERT_TRUE(Shot("played-" + s)) << s;
    }
    // The first state: the same picture, and a real one (the main panel drawn over the background).
    EXPECT_LT(ImageDifference(*Shot("still-main"), *Shot("played-main")), 0.001);
    EXPECT_EQ(Shot("still-main")->width, 600);
    // Without input nothing changes.
    for (const auto& s : states) EXPECT_LT(ImageDifference(*Shot("still-main"), *Shot("still-" + s)), 0.001) << s;
    // Each state the script reaches looks different from the still run.
    for (std::size_t i = 1; i < states.size(); ++i)
        EXPECT_GT(ImageDifference(*Shot("still-" + states[i]), *Shot("played-" + states[i])), 0.05) << states[i];
    // A panel lies where the frame's safe area begins: the top inset stays background.
    const auto main = Shot("played-main");
    const glm::vec4 top = main->GetPixel(300, 1000 - 20);   // rows bottom first: 20 px below the top edge
    const glm::vec4 inside = main->GetPixel(300, 1000 - 500);
    EXPECT_GT(glm::length(glm::vec3(top) - glm::vec3(inside)), 0.05f);
}
