// The controller's rules: the injury decision, the crash details line, the
// number format of the research log, the progress per scene and the pelvis
// push - as pure functions, and the injury decision once more as the GUI
// pass keeps it from the live pose.
#include <clocale>
#include <string>

#include <unistd.h>

#include <filesystem>

#include "tests/game/controller/CrashStage.h"
#include "tests/support/CommaLocale.h"

namespace {

using crash_test::CrashStage;

// One row gives a pose and belt value together with the four regions expected to be hurt. The
// expected flags stand in the order of the result indices: skull 0, arms 1, abdomen 2, legs 3. The
// pure function, the belt flag of the details line and the live GUI pass are checked against the
// same rows, so a changed rule has to be changed here once for all three.
struct InjuryCase {
    const char* pose;
    bool back, hands, feet;
    float belt;
    bool skull, arms, abdomen, legs;
};
const InjuryCase kInjuries[] = {
    {"brace position", true, true, true, 0.5f, false, false, false, false},
    {"back right, hands wrong: arms only", true, false, true, 0.5f, false, true, false, false},
    {"back wrong, hands right: skull and arms", false, true, true, 0.5f, true, true, false, false},
    {"back and hands wrong", false, false, true, 0.5f, true, true, false, false},
    {"feet wrong", true, true, false, 0.5f, false, false, false, true},
    {"belt at 0.2", true, true, true, 0.2f, false, false, true, false},
    {"belt at 0.21", true, true, true, 0.21f, false, false, false, false},
    {"belt at 0.79", true, true, true, 0.79f, false, false, false, false},
    {"belt at 0.8", true, true, true, 0.8f, false, false, true, false},
    {"belt at 0", true, true, true, 0.0f, false, false, true, false},
    {"belt at 1", true, true, true, 1.0f, false, false, true, false},
};

TEST(CrashRulesTest, InjuryDecisionPerRegion) {
    for (const InjuryCase& c : kInjuries) {
        const auto d = GameManager::Injuries(c.back, c.hands, c.feet, c.belt);
        EXPECT_EQ(d[0], c.skull) << c.pose;
        EXPECT_EQ(d[1], c.arms) << c.pose;
        EXPECT_EQ(d[2], c.abdomen) << c.pose;
        EXPECT_EQ(d[3], c.legs) << c.pose;
    }
}

TEST(CrashRulesTest, CrashDetailsListRawValuesFlagsHandleUseHelperAndVersionInOrder) {
    // CrashDetails reads static state only, so the values are set by hand and no scene is needed.
    // The position flags are set apart from the raw values, which shows that the line copies them
    // and does not work them out again. The belt has no such flag; its 1 comes from the alpha of
    // 0.5.
    RagdollManager::backAlpha = 0.5f;
    RagdollManager::handsAlpha = {0.25f, 0.8f};
    BeltManager::alpha = 0.5f;
    RagdollManager::feetAlpha = 1.0f;
    RagdollManager::backInRightPosition = true;
    RagdollManager::handsInRightPosition = false;
    RagdollManager::feetInRightPosition = true;
    // Read from index 1 on, these entries give the 1, 1, 0, 1 expected for modHead, modHands,
    // modBelt and modFeet. Index 0 has no field in the line.
    RagDollGUI::modified = {false, true, true, false, true};
    RagdollManager::handsHelperIndex = 1;
    ProfileManager::bundleVersion = 14;
    EXPECT_EQ(GameManager::CrashDetails(),
              "rawHead:0.5,rawHandsX:0.25,rawHandsY:0.8,rawBelt:0.5,rawFeet:1,head:1,hands:0,belt:1,feet:1,"
              "modHead:1,modHands:1,modBelt:0,modFeet:1,handsHelper:1,bundleVersion:14");

    // The belt flag follows the same rule as the abdomen.
    for (const InjuryCase& c : kInjuries) {
        BeltManager::alpha = c.belt;
        const std::string d = GameManager::CrashDetails();
        // The commas on both sides pin the complete field and its value, so a belt at 0.2 must
        // give exactly ",belt:0,".
        EXPECT_NE(d.find(c.abdomen ? ",belt:0," : ",belt:1,"), std::string::npos) << c.pose << ": " << d;
    }
}

TEST(CrashRulesTest, FloatsAreGeneralFormatWithSevenDigitsWhateverTheLocale) {
    // A comma-decimal locale must not leak into the comma-separated line.
    const auto folder = std::filesystem::temp_directory_path() / ("altuvo-locale-" + std::to_string(::getpid()));
    // The process id in the folder name keeps parallel runs apart. The skip leaves the test at
    // once, so this branch has to remove the folder itself.
    if (!UseCommaLocale(folder)) {
        std::filesystem::remove_all(folder);
        GTEST_SKIP() << "no comma-decimal locale on this machine and localedef could not build one";
    }
    struct Case {
        // Seven significant digits turn 0.1234567891 into 0.1234568. A number needing more than
        // seven digits before the point changes to exponent form, as 123456789 does, while 1.0e6
        // has exactly seven and stays plain.
        float value;
        const char* text;
    } cases[] = {
        {0.5f, "0.5"},   {1.0f, "1"},          {0.25f, "0.25"},        {0.0f, "0"},
        {0.78f, "0.78"}, {0.1234567891f, "0.1234568"}, {123456789.0f, "1.234568e+08"}, {-0.2f, "-0.2"},
        {12.266666f, "12.26667"}, {1.0e6f, "1000000"},
    };
    for (const Case& c : cases) EXPECT_EQ(GameManager::FormatFloat(c.value), c.text);
    // The locale belongs to the whole process, so it goes back to "C" before later tests print or
    // parse numbers, and before its folder is deleted.
    std::setlocale(LC_ALL, "C");
    unsetenv("LOCPATH");
    std::filesystem::remove_all(folder);
}

TEST(CrashRulesTest, ProgressPerScene) {
    // An uninjured crash raises progress to 1 in the first two scenes and to 2 in the Alt scenes,
    // but an Alt scene counts only from 1 on: from 0 it stays 0. Progress is not lowered, so
    // Altuvo_Female from 2 stays 2, and with injuries it stays as it was.
    struct Case {
        const char* scene;
        int levelSolved;
        float damages;
        int expected;
    } cases[] = {
        {"Altuvo_Male", 0, 0, 1},       {"Altuvo_Female", 0, 0, 1},     {"Altuvo_Male", 0, 1, 0},
        {"Altuvo_Male", 1, 0, 1},       {"Altuvo_Female", 2, 0, 2},     {"Altuvo_Male_Alt", 1, 0, 2},
        {"Altuvo_Female_Alt", 1, 0, 2}, {"Altuvo_Female_Alt", 1, 2, 1}, {"Altuvo_Male_Alt", 0, 0, 0},
        {"Altuvo_Female_Alt", 2, 0, 2}, {"Empty", 0, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GameManager::Progress(c.scene, c.levelSolved, c.damages), c.expected)
            << c.scene << " from " << c.levelSolved << " with " << c.damages << " injuries";
}

TEST(CrashRulesTest, PelvisPushFollowsTheBelt) {
    // The push grows with the distance of the belt from 0.5, where it is zero. Belt 0.25 is half
    // way down and gives half of 0.018, which is 0.009. Above the middle the spine parts stay
    // still and the pelvis turns as well: 3 degrees at 0.75, 6 at 1.
    struct Case {
        float belt;
        float pelvis, spine, spine1, turn;
    } cases[] = {
        {0.0f, 0.018f, 0.008f, 0.0018f, 0.0f},  {0.25f, 0.009f, 0.004f, 0.0009f, 0.0f},
        {0.5f, 0.0f, 0.0f, 0.0f, 0.0f},         {0.75f, 0.006f, 0.0f, 0.0f, 3.0f},
        {1.0f, 0.012f, 0.0f, 0.0f, 6.0f},
    };
    for (const Case& c : cases) {
        const GameManager::PelvisPush p = GameManager::PelvisCrashMotion(0.2f, c.belt);
        EXPECT_NEAR(p.pelvis, c.pelvis, 1e-6f) << "belt " << c.belt;
        EXPECT_NEAR(p.spine, c.spine, 1e-6f) << "belt " << c.belt;
        EXPECT_NEAR(p.spine1, c.spine1, 1e-6f) << "belt " << c.belt;
        EXPECT_NEAR(p.turn, c.turn, 1e-5f) << "belt " << c.belt;
    }
}

// --- On the stage -------------------------------------------------------------------------

class LiveRulesTest : public CrashStage {
protected:
    void SetUp() override {
        CrashStage::SetUp();
        Build("Altuvo_Male");
    }
};

TEST_F(LiveRulesTest, GuiPassKeepsTheInjuryFlagsOfTheLivePose) {
    for (const InjuryCase& c : kInjuries) {
        // The back and feet are posed by value, the hands by flag. For the feet 0.1 must still
        // count as right and 0.11 as wrong, so this pair also pins the edge of that rule.
        Pose(c.back ? 0.05f : 0.5f, c.hands, c.feet ? 0.1f : 0.11f, c.belt);
        Frame();
        EXPECT_EQ(gm->damagesView[0], c.skull) << c.pose;
        EXPECT_EQ(gm->damagesView[1], c.arms) << c.pose;
        EXPECT_EQ(gm->damagesView[2], c.abdomen) << c.pose;
        EXPECT_EQ(gm->damagesView[3], c.legs) << c.pose;
        // The four flags add up as integers, so a wrong back, which hurts skull and arms, must
        // give 2.
        EXPECT_EQ(gm->damageNumber, c.skull + c.arms + c.abdomen + c.legs) << c.pose;
    }
}

TEST_F(LiveRulesTest, FivePushesSlideThePelvisByTheBeltsShareAndTurnItAboveTheMiddle) {
    // The totals are five times the single push for 0.2: 5 x 0.018 = 0.09 at belt 0, and 5 x 0.012
    // = 0.06 with 5 x 6 = 30 degrees at belt 1.
    struct Case {
        float belt;
        float slide;   // metres forward after five pushes of 0.2
        float turn;    // degrees about the world left axis
    } cases[] = {{0.0f, 0.09f, 0.0f}, {0.5f, 0.0f, 0.0f}, {1.0f, 0.06f, 30.0f}};
    for (const Case& c : cases) {
        BeltManager::alpha = c.belt;
        // The pushes add to the current pose, so each row has to start again from the same place
        // and rotation.
        pelvis->SetPosition(glm::vec3(0.0f, 0.5f, 0.0f));
        pelvis->SetRotation(glm::quat(1, 0, 0, 0));
        for (int k = 0; k < 5; ++k) gm->ApplyPelvisCrashMotion(0.2f);
        EXPECT_NEAR(pelvis->GetPosition().z, c.slide, 1e-5f) << "belt " << c.belt;
        EXPECT_NEAR(pelvis->GetPosition().y, 0.5f, 1e-6f);
        const glm::quat expected = glm::angleAxis(glm::radians(c.turn), glm::vec3(-1, 0, 0));
        // A quaternion and its negative are the same rotation, so the size of the dot product is
        // compared, not its sign.
        EXPECT_NEAR(std::abs(glm::dot(pelvis->GetRotation(), expected)), 1.0f, 1e-5f) << "belt " << c.belt;
    }
}

} // namespace
