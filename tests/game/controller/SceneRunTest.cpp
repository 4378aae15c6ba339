// Whole crashes in the real game scene, played by scripted input as a
// player would: the first scene's objects (profile, texts, menu, pointer,
// sounds) over a fresh preferences store, then "Altuvo_Male" as a
// development start loads it. The handles are dragged by name.
#include <gtest/gtest.h>

#include "tests/support/GameRun.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/altuvo/CommandLine.h"
#include "app/altuvo/Services.h"
#include "engine/core/Loop.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/gui/DrawCommand.h"
#include "engine/gui/GUI.h"
#include "engine/platform/Platform.h"
#include "engine/prefs/Prefs.h"
#include "game/BeltManager.h"
#include "game/CameraManager.h"
#include "game/GameManager.h"
#include "game/RagDollGUI.h"
#include "game/RagdollManager.h"
#include "menu/LanguageManager.h"
#include "menu/MainScreen.h"
#include "profile/ProfileManager.h"
#include "tests/support/GameState.h"

namespace {

// Each test writes its input as a script file and drives the loop by hand in fixed frames. It then
// reads the outcome from the static game state, the stored preference lines and the draw commands.
class SceneRunTest : public ::testing::Test {
protected:
    GameRun run;
    void SetUp() override { run.Open("altuvo-scene-run"); }
    void TearDown() override { run.Close(); }
    // Starts the game scene with the script; returns its controller.
    GameManager* Play(const std::string& script) {
        const std::filesystem::path file = run.store / "run.txt";
        // The unnamed stream is closed at the end of this statement, so the script is completely
        // on disk before the services are given its path.
        std::ofstream(file) << script;
        Services::RegisterComponents();
        CommandLine opts;
        opts.script = file.string();
        Services::InstallHeadless(opts);
        engine::SceneManager::LoadScene("Start");
        engine::Platform::isEditor = true;
        // A step of zero length runs a frame of the first scene without moving the clock, so the
        // times in the script still count from the start of play. The same holds for the step
        // after the game scene is loaded.
        engine::Loop::Step(0.0f);
        engine::SceneManager::LoadScene("Altuvo_Male");
        engine::Loop::Step(0.0f);
        engine::Node* n = engine::SceneManager::Active().FindAnywhere("GameManager");
        // Null when the scene has no such node; the tests assert on it before they go on.
        return n ? n->GetComponent<GameManager>() : nullptr;
    }
    // The time is absolute, not a duration: later calls carry on from where the last one stopped,
    // and a time already reached steps no frame.
    static void RunUntil(double seconds) {
        while (engine::Time::time < seconds) engine::Loop::Step(1.0f / 60.0f);
    }
    // Counts stored values that contain the type as a substring, whatever their key, and gives 0
    // when there are none.
    static int LinesOfType(const std::string& type) {
        int n = 0;
        for (const auto& [key, value] : engine::Prefs::List())
            if (value.find("type:" + type) != std::string::npos) ++n;
        return n;
    }
    // The text must equal one whole draw command. A part of a longer text does not count, so
    // joined texts have to be joined in the same way by the caller.
    static bool Drawn(const std::string& text) {
        for (const auto& c : engine::GUI::DrawCommands())
            if (c.kind == engine::DrawCommand::Kind::Text && c.text == text) return true;
        return false;
    }
};

// Back bent, feet tucked, belt low on the pelvis, hands behind the knees.
const char* const kBraceDrags = "at 2.0 drag @Head -200 0 0.5\n"
                                "at 3.0 drag @Feet 100 0 0.5\n"
                                "at 4.0 drag @Belt 100 0 0.5\n"
                                "at 6.0 drag @Hands -120 17 0.5\n";
// The same without the back: the passenger stays upright.
const char* const kUprightDrags = "at 3.0 drag @Feet 100 0 0.5\n"
                                  "at 4.0 drag @Belt 100 0 0.5\n"
                                  "at 6.0 drag @Hands -120 17 0.5\n";
// Must agree with the "at 8.0 click" written in both tests' scripts, since the checks are timed
// from it.
constexpr double kPress = 8.0;

TEST_F(SceneRunTest, BracePositionInScenarioAEndsUninjuredWithTheSuccessWindow) {
    // Starting from 0 makes the later 1 prove that this crash was counted.
    ProfileManager::levelSolved = 0;
    GameManager* gm = Play(std::string(kBraceDrags) + "at 8.0 click @CRASH\n");
    ASSERT_NE(gm, nullptr);
    // Just before the click the drags have already put every part in place, and no crash line may
    // exist yet.
    RunUntil(kPress - 0.1);
    EXPECT_TRUE(RagdollManager::backInRightPosition);
    EXPECT_TRUE(RagdollManager::handsInRightPosition);
    EXPECT_TRUE(RagdollManager::feetInRightPosition);
    EXPECT_TRUE(BeltManager::IsCorrectlyWorn(BeltManager::alpha));
    EXPECT_EQ(LinesOfType("CRASH"), 0);

    RunUntil(kPress + 0.1);
    ASSERT_TRUE(GameManager::inCrash) << "CRASH was pressed";
    EXPECT_EQ(LinesOfType("CRASH"), 1) << "the crash line is written before any wait";
    EXPECT_EQ(LinesOfType("TIPS"), 0);

    // By now the sequence is over: inCrash has dropped again and isCrashed marks the result. The
    // tips line, absent right after the press, has been written too.
    RunUntil(kPress + 17.6);
    EXPECT_TRUE(gm->isCrashed);
    EXPECT_FALSE(GameManager::inCrash);
    EXPECT_EQ(gm->damageNumber, 0.0f);
    EXPECT_EQ(CameraManager::mode, CameraManager::Mode::DamageS);
    EXPECT_EQ(ProfileManager::levelSolved, 1);
    EXPECT_EQ(LinesOfType("TIPS"), 1);
    bool details = false;
    // Exactly one crash line was counted just after the press. Were there more, the last one
    // listed would decide, because each match overwrites the result.
    for (const auto& [key, value] : engine::Prefs::List())
        if (value.find("type:CRASH") != std::string::npos)
            details = value.find(",head:1,hands:1,belt:1,feet:1,modHead:1,modHands:1,modBelt:1,modFeet:1,") !=
                      std::string::npos;
    EXPECT_TRUE(details) << "the crash line records the brace position and the handles used";

    RunUntil(kPress + 18.6);   // the results have faded in
    // The window draws the congratulation and this sentence as one text, so the right form for the
    // passenger's gender must be picked before the two are compared.
    const std::string unharmed = LanguageManager::GetStringItem(ProfileManager::gender == 1 ? "You_Unharmed_M"
                                                                                            : "You_Unharmed_F");
    EXPECT_TRUE(Drawn(LanguageManager::GetStringItem("Congratulations") + unharmed));
    EXPECT_TRUE(Drawn(LanguageManager::GetStringItem("TryNext")));
    EXPECT_TRUE(engine::GUI::FindNamedRect("NEXT").has_value());
}

TEST_F(SceneRunTest, UprightBackShowsSkullAndArmInjuriesWithTheirHints) {
    ProfileManager::levelSolved = 0;
    // Without the head drag the back stays wrong, which costs the arms as well as the skull even
    // though the hands were moved. That makes the two injuries expected below.
    GameManager* gm = Play(std::string(kUprightDrags) + "at 8.0 click @CRASH\n");
    ASSERT_NE(gm, nullptr);
    RunUntil(kPress + 18.6);
    ASSERT_TRUE(gm->isCrashed);
    EXPECT_EQ(gm->damageNumber, 2.0f);
    EXPECT_TRUE(gm->damagesView[0]) << "skull";
    EXPECT_TRUE(gm->damagesView[1]) << "arms";
    EXPECT_FALSE(gm->damagesView[2]) << "abdomen";
    EXPECT_FALSE(gm->damagesView[3]) << "legs";
    EXPECT_EQ(CameraManager::mode, CameraManager::Mode::Damage);
    // A crash with injuries does not raise the progress.
    EXPECT_EQ(ProfileManager::levelSolved, 0);
    for (int r : {0, 1}) {
        // An empty title is ruled out first, so that finding it among the drawn texts means
        // something.
        EXPECT_FALSE(gm->titles[r].empty());
        EXPECT_TRUE(Drawn(gm->titles[r])) << gm->titles[r];
        EXPECT_TRUE(Drawn(gm->tips[r])) << gm->tips[r];
    }
    EXPECT_FALSE(Drawn(gm->titles[3]));
    EXPECT_TRUE(engine::GUI::FindNamedRect("CRASH").has_value()) << "try again";
    // NEXT belongs to the uninjured result; here only CRASH is offered again.
    EXPECT_FALSE(engine::GUI::FindNamedRect("NEXT").has_value());
}

} // namespace
