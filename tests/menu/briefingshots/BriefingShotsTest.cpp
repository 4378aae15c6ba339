// Scripted offscreen runs of the safety briefing in the real executable (real
// GL frames through SDL's offscreen driver), a screenshot at each of its
// shots: 16:9 through the whole briefing, 21:9 and 4:3 at the close and the
// masks shots, and a portrait window, which gets the turn-your-device
// screen. The screenshot times follow the recorded clips' lengths, as the
// briefing does.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Resources.h"
#include "engine/render/Texture.h"
#include "toolbox/presentation/LocalizationManager.h"
#include "toolbox/speech/TextToSpeech.h"
#include "tests/support/ImageDifference.h"

namespace fs = std::filesystem;
using ostrane::toolbox::LocalizationManager;
using ostrane::toolbox::SystemLanguage;

namespace {

// The briefing's timing (SafetyBriefing's defaults, which the scene keeps).
constexpr double kStartDelay = 0.9;
constexpr double kPauseBetweenLines = 0.7;
const char* const kLines[] = {"Briefing/Welcome", "Briefing/Belt", "Briefing/Oxygen", "Briefing/BraceA", "Briefing/Exits"};
const char* const kShots[] = {"aisle", "close", "masks", "brace", "exits"};

struct Shots : ::testing::Test {
    fs::path dir;
    std::vector<double> lineStart;   // game seconds from the run's start

    void SetUp() override {
        dir = fs::temp_directory_path() / ("altuvo-briefing-shots-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        double t = kStartDelay;
        for (const char* key : kLines) {
            lineStart.push_back(t);
            const std::string text = LocalizationManager::GetTranscription(key, SystemLanguage::English);
            auto clip = ostrane::toolbox::TextToSpeech::GetLocalClip(text, SystemLanguage::English);
            ASSERT_TRUE(clip) << key;
            t += clip->Length() + kPauseBetweenLines;
        }
    }
    void TearDown() override {
        LocalizationManager::Reset();
        // ALTUVO_SHOTS_DIR keeps the pictures for a person to look at.
        if (const char* keep = std::getenv("ALTUVO_SHOTS_DIR"))
            for (const auto& e : fs::directory_iterator(dir))
                if (e.path().extension() == ".png") fs::copy_file(e.path(), fs::path(keep) / e.path().filename(), fs::copy_options::overwrite_existing);
        fs::remove_all(dir);
    }

    std::string Command(const std::string& name, const std::string& size, const std::string& script) {
        const fs::path file = dir / (name + ".script");
        std::ofstream(file) << script;
        // Leak checks are off for the child (the Mesa driver keeps allocations
        // past exit, see tests/support/NoLeakCheck.cpp); the other checks stay on.
        return std::string("SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null ASAN_OPTIONS=detect_leaks=0 '") + ALTUVO_EXE +
               "' --scene Briefing --size " + size + " --dt 0.06 --data-dir '" + (dir / (name + "-data")).string() +
               "' --script '" + file.string() + "' > '" + (dir / (name + ".log")).string() + "' 2>&1";
    }
    // The shots of the lines given, 2.5 s into each line, then quit.
    std::string ShotScript(const std::string& name, const std::vector<int>& lines) const {
        std::string s;
        for (int i : lines)
            s += "at " + std::to_string(lineStart[static_cast<std::size_t>(i)] + 2.5) + " screenshot " +
                 (dir / (name + "-" + kShots[i] + ".png")).string() + "\n";
        return s + "at " + std::to_string(lineStart[static_cast<std::size_t>(lines.back())] + 3.0) + " quit\n";
    }
    static bool RunAll(const std::vector<std::string>& commands) {
        std::string cmd, waits;
        for (std::size_t i = 0; i < commands.size(); ++i) {
            cmd += "(" + commands[i] + ") & p" + std::to_string(i) + "=$!; ";
            waits += "wait $p" + std::to_string(i) + " || ok=1; ";
        }
        cmd += "ok=0; " + waits + "exit $ok";
        return std::system(cmd.c_str()) == 0;
    }
    std::shared_ptr<engine::Texture> Shot(const std::string& name) const {
        return engine::Texture::FromPng((dir / (name + ".png")).string());
    }
    // Pixels of a region (fractions of the picture, top down) that pass a test.
    static int Count(const engine::Texture& t, float x0, float y0, float x1, float y1,
                     const std::function<bool(const glm::vec4&)>& pass) {
        int n = 0;
        for (int y = int(y0 * t.height); y < int(y1 * t.height); ++y)
            for (int x = int(x0 * t.width); x < int(x1 * t.width); ++x) n += pass(t.GetPixel(x, t.height - 1 - y));
        return n;
    }
    static bool White(const glm::vec4& p) { return p.r > 0.9f && p.g > 0.9f && p.b > 0.9f; }
    static bool Band(const glm::vec4& p) { return p.r < 0.25f && p.g < 0.25f && p.b < 0.3f; }
    static bool MaskYellow(const glm::vec4& p) { return p.r > 0.65f && p.g > 0.5f && p.b < 0.3f && p.r - p.b > 0.4f; }
    static bool Uniform(const glm::vec4& p) { return p.b > p.r + 0.08f && p.b < 0.55f && p.r < 0.25f; }
};

} // namespace

TEST_F(Shots, EachShotOfTheBriefingAtThreeShapesAndTheTurnScreenInPortrait) {
    const std::vector<std::string> wide = {"aisle", "close", "masks", "brace", "exits"};
    ASSERT_TRUE(RunAll({Command("16x9", "1280x720", ShotScript("16x9", {0, 1, 2, 3, 4})),
                        Command("21x9", "1680x720", ShotScript("21x9", {1, 2})),
                        Command("4x3", "960x720", ShotScript("4x3", {1, 2})),
                        Command("portrait", "600x1000",
                                "at 3.0 screenshot " + (dir / "portrait.png").string() + "\nat 3.2 quit\n")}));
    struct Run {
        std::string name;
        std::vector<std::string> shots;
        int width;
    };
    for (const Run& run : {Run{"16x9", wide, 1280}, Run{"21x9", {"close", "masks"}, 1680}, Run{"4x3", {"close", "masks"}, 960}}) {
        for (const std::string& s : run.shots) {
            const auto shot = Shot(run.name + "-" + s);
            ASSERT_TRUE(shot) << run.name << " " << s;
            EXPECT_EQ(shot->width, run.width);
            // The subtitles: a dark band low on the screen with white text in it.
            EXPECT_GT(Count(*shot, 0.2f, 0.9f, 0.8f, 0.97f, Band), shot->width * 4) << run.name << " " << s;
            EXPECT_GT(Count(*shot, 0.1f, 0.9f, 0.9f, 0.97f, White), 150) << run.name << " " << s;
            // The pop-up at the top right.
            EXPECT_GT(Count(*shot, 0.6f, 0.0f, 1.0f, 0.25f, [](const glm::vec4& p) {
                          return p.r > 0.6f && p.g < 0.4f && p.b < 0.45f;   // the Skip button
                      }),
                      500)
                << run.name << " " << s;
        }
        // The figure's uniform fills the middle of the close shot; the masks
        // hang yellow in theirs.
        EXPECT_GT(Count(*Shot(run.name + "-close"), 0.35f, 0.3f, 0.65f, 0.9f, Uniform), 8000) << run.name;
        // (Right of the figure, whose head marks are yellow too, and under the pop-up.)
        EXPECT_GT(Count(*Shot(run.name + "-masks"), 0.25f, 0.45f, 1.0f, 0.75f, MaskYellow), 400) << run.name;
    }
    // Before their line the masks are still in the panel.
    EXPECT_LT(Count(*Shot("16x9-aisle"), 0.25f, 0.45f, 1.0f, 0.75f, MaskYellow), 50);
    // Every shot shows another picture.
    for (std::size_t i = 0; i < wide.size(); ++i)
        for (std::size_t j = i + 1; j < wide.size(); ++j)
            EXPECT_GT(ImageDifference(*Shot("16x9-" + wide[i]), *Shot("16x9-" + wide[j])), 0.2) << wide[i] << " " << wide[j];
    // Portrait: the turn-your-device screen, its yellow bar across the top.
    const auto portrait = Shot("portrait");
    ASSERT_TRUE(portrait);
    EXPECT_GT(Count(*portrait, 0.0f, 0.0f, 1.0f, 0.02f, [](const glm::vec4& p) { return p.r > 0.7f && p.g > 0.6f && p.b < 0.2f; }),
              portrait->width * 10);
    EXPECT_LT(Count(*portrait, 0.0f, 0.0f, 1.0f, 1.0f, Uniform), 200) << "no cabin behind it";
}
