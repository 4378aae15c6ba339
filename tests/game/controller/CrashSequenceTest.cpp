// The crash sequence on the small stage: its timing from the press of
// CRASH, what each step leaves behind, the injury decision, the progress,
// and the try-again reset.
#include <cmath>
#include <string>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "menu/LanguageManager.h"
#include "tests/game/controller/CrashStage.h"

namespace {

using crash_test::CrashStage;
using Mode = CameraManager::Mode;

// --- Timing --------------------------------------------------------------------------

class CrashTiming : public CrashStage, public ::testing::WithParamInterface<float> {};

// Both values of dt must give the same timetable, so the test measures each step in game time from
// the press, not in frames. Its first frame may come up to one dt late but never early.
TEST_P(CrashTiming, EachStepRunsInTheFirstFrameAtOrAfterItsTimeFromThePress) {
    // Set before Build, because Build already runs a frame with dt.
    dt = GetParam();
    Build("Altuvo_Male");
    Pose(1.0f, false, 1.0f, 0.0f);   // everything wrong; belt 0 pushes the pelvis 0.018 a push
    Frame();

    struct Seen {
        const char* step;
        double nominal;   // seconds after the press
        // -1 means not seen yet. A step that never happens keeps it and fails the lower bound
        // below.
        double at = -1.0;
    };
    std::vector<Seen> seen{{"StartRecord", 1.9}, {"Crash", 2.0},         {"Play", 6.0},
                           {"marks armed", 10.0}, {"real-time replay", 16.0}, {"results fade in", 17.0},
                           {"results", 17.5}};
    // Keeps only the first frame in which the condition holds, so a state that ends later, such as
    // Record giving way to Play, still leaves its start time. A condition that already held too
    // early is caught the same way, by its too small time.
    auto note = [&](const char* step, bool now, double t) {
        for (Seen& s : seen)
            if (std::string(s.step) == step && now && s.at < 0.0) s.at = t;
    };
    std::vector<double> pushes;

    // PressCrash returns the time of the press frame but also runs the release frame, so the
    // loop's first sample lies two frames after the frame before the press.
    const double pressed = PressCrash();
    float pelvisZ = pelvis->GetPosition().z;
    // Half a second beyond the last nominal step at 17.5 s, so a late step is still recorded and
    // reported with its time.
    while (engine::Time::time < pressed + 18.0) {
        Frame();
        const double t = engine::Time::time - pressed;
        note("StartRecord", ReplayManager::playerState == ReplayManager::State::Record, t);
        note("Crash", CrashManager::isCrashed, t);
        note("Play", ReplayManager::playerState == ReplayManager::State::Play, t);
        note("marks armed", marks[0]->enableVisualization, t);
        note("real-time replay", ReplayManager::speed == 1.0f, t);
        note("results fade in", gm->showDamage.IsFading(), t);
        note("results", gm->isCrashed, t);
        // Sampling stops at 5.9 s, before Play at 6.0 s, so movement in the replay is not counted
        // as a push. The threshold of 0.0001 is far below the 0.018 of one push and only filters
        // out rounding.
        if (t < 5.9 && pelvis->GetPosition().z > pelvisZ + 1e-4f) pushes.push_back(t);
        pelvisZ = pelvis->GetPosition().z;
        if (t < 2.5) {
            EXPECT_TRUE(GameManager::inCrash);
            EXPECT_EQ(gm->buttonSel, 1);
        }
    }
    // Times are sums of many frame steps, so both ends of each window get a little room for
    // rounding. With dt 0.005 the step at 1.9 s may be seen from 1.8999 s up to 1.9051 s.
    const double slack = 1e-4;
    for (const Seen& s : seen) {
        EXPECT_GE(s.at, s.nominal - slack) << s.step;
        EXPECT_LT(s.at, s.nominal + dt + slack) << s.step;
    }
    const double pushAt[] = {2.075, 2.095, 2.115, 2.135, 2.155};
    // An assertion that stops the test, because the loop below reads pushes[0] to pushes[4]. Five
    // entries also need every push to fall in a frame of its own: they are 0.02 s apart and the
    // longer dt is 0.0167 s. At that dt the push at 2.115 s shows in frame 127 (2.117 s) and the
    // one at 2.135 s in frame 129 (2.15 s).
    ASSERT_EQ(pushes.size(), 5u);
    for (int k = 0; k < 5; ++k) {
        EXPECT_GE(pushes[k], pushAt[k] - slack) << "push " << k;
        EXPECT_LT(pushes[k], pushAt[k] + dt + slack) << "push " << k;
    }
    EXPECT_FALSE(GameManager::inCrash);
    EXPECT_EQ(gm->buttonSel, 0);
}

// 60 and 200 frames a second. A step counted in frames instead of seconds would miss its window in
// at least one of them.
INSTANTIATE_TEST_SUITE_P(FrameTimes, CrashTiming, ::testing::Values(1.0f / 60.0f, 0.005f));

// --- Steps ---------------------------------------------------------------------------

class CrashSequenceTest : public CrashStage {
protected:
    // The base class resets the static game state first. The dictionary is filled before Build so
    // that the words are there when the controller starts.
    void SetUp() override {
        CrashStage::SetUp();
        LanguageManager::FillDictionary();
        Build("Altuvo_Male");
    }
};

TEST_F(CrashSequenceTest, StartTakesTheScenarioFromTheSceneAndUncoversItAfterASecond) {
    EXPECT_TRUE(GameManager::firstGameVersion);
    EXPECT_EQ(gm->scenarioActivated, 1) << "scenario A offers B next";
    EXPECT_FALSE(GameManager::inCrash);
    // Build never hands these bones to the controller, so equal pointers show that it found them
    // in the scene by itself.
    EXPECT_EQ(gm->bipPelvis, pelvis);
    EXPECT_EQ(gm->bipSpine, spine);
    EXPECT_EQ(gm->bipSpine1, spine1);
    for (int r = 0; r < 4; ++r) EXPECT_EQ(gm->bloodLimbs[r], marks[r]);
    EXPECT_EQ(gm->titles[0], LanguageManager::GetStringItem("Damage_Skull"));
    EXPECT_EQ(gm->tips[1], LanguageManager::GetStringItem("Hint_Arms"));
    // Without this, the comparison of titles[0] above would also pass with two empty strings.
    EXPECT_FALSE(gm->titles[0].empty());
    ASSERT_NE(gm->audioSource, nullptr);
    EXPECT_TRUE(gm->audioSource->IsPlaying());
    EXPECT_TRUE(gm->audioSource->loop);
    EXPECT_EQ(gm->audioSource->clip, gm->planeCruise);

    EXPECT_EQ(MainScreen::inOut.GetValue(), 1.0f);
    RunFor(1.05);
    EXPECT_TRUE(MainScreen::inOut.IsFading());
    EXPECT_EQ(MainScreen::inOut.GetDirection(), Utility::Fader::Directions::down);
}

TEST_F(CrashSequenceTest, SceneryDescendsWithTheCrashClockThenSlidesBackEverSlower) {
    RunFor(0.5);
    EXPECT_LT(glm::length(hills->GetPosition() - glm::vec3(4.13f, -0.1f, 7.22f)), 1e-5f);
    EXPECT_LT(glm::length(sky->GetPosition() - glm::vec3(4.31f, 0.78f, -6.06f)), 1e-5f);
    const float offset = gm->skyTime.x;
    RunFor(1.0);
    // The sky texture drifts by -0.025 a second. One frame more or less changes that by about
    // 0.0004, which the tolerance absorbs.
    EXPECT_NEAR(gm->skyTime.x - offset, -0.025f, 1e-3f);
    EXPECT_EQ(sky->GetComponent<engine::MeshRenderer>()->material->mainTextureOffset, gm->skyTime);

    PerfectPose();
    PressCrash();
    // Each frame places the scenery from the crash clock's eased value before
    // advancing the clock by dt / 4 s.
    int checked = 0;
    // The fader runs for 4 s, so 0.5 is reached 2 s after the press, the moment of the crash.
    while (gm->crashFader.GetValue() < 0.5f) {
        Frame();
        const float before = gm->crashFader.GetValue() - dt / 4.0f;
        // The subtraction can round up to 0.5 in the last frame, which is then left out of the
        // comparison.
        if (before >= 0.5f) break;
        // Cosine ease of the clock, doubled and capped so that the descent is complete at clock
        // 0.5. At clock 0.25, eased is 0.146 and k is 0.293, which puts the hills at y 0.046 and z
        // 3.43 and the sky at y 0.99.
        const float eased = (1.0f - std::cos(3.14159265f * before)) / 2.0f;
        const float k = std::min(1.0f, 2.0f * eased);
        ASSERT_LT(glm::length(hills->GetPosition() - glm::vec3(4.13f, -0.1f + 0.5f * k, 7.22f - 12.93f * k)), 1e-3f)
            << "clock " << before;
        ASSERT_LT(glm::length(sky->GetPosition() - glm::vec3(4.31f, 0.78f + 0.72f * k, -6.06f)), 1e-3f);
        ++checked;
    }
    // Two seconds at 60 frames a second give about 120 frames. The count makes sure that the loop
    // did not end early with hardly anything compared.
    EXPECT_GT(checked, 100);
    EXPECT_NEAR(hills->GetPosition().z, 7.22f - 12.93f, 0.01f) << "all the way down at the impact";
    RunFor(0.2);   // the impact has happened
    const float atImpact = gm->hillsPosition.z;
    RunFor(1.0);
    const float slid1 = gm->brakeEffect;
    EXPECT_GT(slid1, 0.0f);
    RunFor(3.0);
    const float slid4 = gm->brakeEffect;
    EXPECT_EQ(gm->timeCrack, 0.0f);
    RunFor(1.0);
    // Exact equality, because not even a tiny amount may be added after the slide has ended. The
    // slide is kept in brakeEffect alone, so hillsPosition.z still has its value from just after
    // the impact.
    EXPECT_EQ(gm->brakeEffect, slid4) << "halted once timeCrack reached 0";
    EXPECT_EQ(gm->hillsPosition.z, atImpact);
}

TEST_F(CrashSequenceTest, FirstStepHidesTheHandlesDisarmsTheMarksAndHardensTheFrontSeat) {
    PerfectPose();
    Frame();
    // Armed by hand, so that finding it disarmed after the press shows the work of the first step
    // and not a default.
    marks[0]->enableVisualization = true;
    PressCrash();
    EXPECT_TRUE(GameManager::inCrash);
    EXPECT_FALSE(marks[0]->enableVisualization);
    EXPECT_FALSE(frontSeat->isTrigger) << "the seat in front is solid for the crash";
    EXPECT_EQ(RagDollGUI::showGUIFader.GetDirection(), Utility::Fader::Directions::down);
    EXPECT_TRUE(RagDollGUI::showGUIFader.IsFading());
    EXPECT_TRUE(gm->crashFader.IsFading());
    EXPECT_FLOAT_EQ(gm->crashFader.GetDuration(), 4.0f);
    EXPECT_EQ(gm->audioSource->clip, gm->crash);
    // The clip starts at 6.14 s, so its position reaches 8.14 s when the crash comes 2 s later.
    // The tolerance covers the two frames that PressCrash runs.
    EXPECT_NEAR(gm->audioSource->GetTime(), 8.14f - 2.0f, 0.05f) << "the clip's impact lines up with the crash";
}

TEST_F(CrashSequenceTest, ReplayStepsSwitchCameraShaderAndSounds) {
    PerfectPose();
    Frame();
    PressCrash();
    RunFor(6.0);
    EXPECT_TRUE(gm->inReplay);
    EXPECT_EQ(CameraManager::mode, Mode::Replay);
    // Has to stop the test when empty, because the next line dereferences it.
    ASSERT_TRUE(camera->replacementShader.has_value());
    EXPECT_EQ(*camera->replacementShader, engine::ShaderKind::Unlit);
    EXPECT_TRUE(gm->audioSourceSlomo->IsPlaying());
    EXPECT_TRUE(gm->audioSourceSlomo->loop);
    EXPECT_FLOAT_EQ(gm->audioSourceSlomo->volume, 0.7f);
    for (engine::Rigidbody* rb : ReplayManager::bodies) EXPECT_TRUE(rb->isKinematic) << rb->node->name;

    RunFor(10.1);   // past 16 s after the press
    // 16.1 s lies after the return to real time at 16.0 s and before the results begin to fade in
    // at 17.0 s, so these values belong to the real-time replay alone.
    EXPECT_FALSE(gm->inReplay);
    EXPECT_EQ(CameraManager::mode, Mode::Main);
    EXPECT_FALSE(camera->replacementShader.has_value());
    EXPECT_FALSE(gm->audioSourceSlomo->IsPlaying());
    EXPECT_FLOAT_EQ(gm->audioSource->pitch, 0.2f);
    EXPECT_EQ(gm->audioSource->clip, gm->crash);
}

TEST_F(CrashSequenceTest, PerfectPoseInScenarioAPassesItAndShowsTheUninjuredView) {
    ProfileManager::levelSolved = 0;
    // Starts away from 0, so that the reset to 0 by a run with right hands can be seen.
    RagdollManager::handsHelperIndex = 2;
    PerfectPose();
    Frame();
    PressCrash();
    RunFor(18.0);
    EXPECT_EQ(gm->damageNumber, 0.0f);
    EXPECT_EQ(CameraManager::mode, Mode::DamageS);
    EXPECT_EQ(ProfileManager::levelSolved, 1);
    EXPECT_EQ(RagdollManager::handsHelperIndex, 0) << "right hands reset the helper";
    EXPECT_TRUE(gm->isCrashed);
    EXPECT_FALSE(GameManager::inCrash);
    EXPECT_TRUE(frontSeat->isTrigger) << "the seat in front is a trigger again";
    // The real-time replay had raised the speed to 1. By now it is back at the slow value.
    EXPECT_FLOAT_EQ(ReplayManager::speed, 0.05f);
    EXPECT_EQ(ReplayManager::playerState, ReplayManager::State::Stop);
    // Frozen in the replay's last pose until the reset.
    for (engine::Rigidbody* rb : ReplayManager::bodies) EXPECT_TRUE(rb->isKinematic) << rb->node->name;
    for (DamageVisualizer* m : marks) EXPECT_FALSE(m->enableVisualization);
}

TEST_F(CrashSequenceTest, InjuredRunArmsTheInjuredMarksAndMarksTheAbdomenWithoutContact) {
    ProfileManager::levelSolved = 0;
    Pose(0.0f, false, 0.0f, 0.1f);   // hands and belt wrong
    Frame();
    PressCrash();
    // Just after the marks are armed at 10.0 s, so a fade seen here was started by the arming
    // itself.
    RunFor(10.05);
    EXPECT_FALSE(marks[0]->enableVisualization);
    EXPECT_TRUE(marks[1]->enableVisualization);
    EXPECT_TRUE(marks[2]->enableVisualization);
    EXPECT_FALSE(marks[3]->enableVisualization);
    EXPECT_TRUE(marks[2]->trasparencyfader.IsFading()) << "the abdomen is marked at once";
    EXPECT_FALSE(marks[1]->trasparencyfader.IsFading()) << "in scenario A the arms wait for a contact";
    RunFor(8.0);
    // One for each wrong part: hands and belt make 2, while back and feet at 0 count as right.
    EXPECT_EQ(gm->damageNumber, 2.0f);
    EXPECT_EQ(CameraManager::mode, Mode::Damage);
    EXPECT_EQ(ProfileManager::levelSolved, 0);
    EXPECT_EQ(RagdollManager::handsHelperIndex, 1) << "wrong hands raise the helper";
}

TEST_F(CrashSequenceTest, TryAgainCoversTheSceneRestoresItAndHandsBackControl) {
    Pose(1.0f, false, 1.0f, 0.0f);
    Frame();
    PressCrash();
    RunFor(19.0);   // results, and the camera blend into the result view has ended
    ASSERT_TRUE(gm->isCrashed);
    ASSERT_TRUE(CrashManager::isCrashed);
    // Gives the reset a collided mark to clear, so the checks on the marks below cannot pass
    // merely because nothing touched them.
    marks[1]->ApplyDamage();

    PressCrash();   // the same element now shows try again
    EXPECT_EQ(gm->buttonSel, 1);
    // PressCrash sets this flag to true before it clicks, so false here comes from the press on
    // try again.
    EXPECT_FALSE(MainScreen::allowInteraction);
    EXPECT_EQ(MainScreen::inOut.GetDirection(), Utility::Fader::Directions::up);
    // The scene is restored while the cover hides it. Control comes back later: the cover is
    // opening about 2 s after the press, and interaction is allowed only after about 3 s.
    RunFor(1.0);
    EXPECT_FALSE(gm->isCrashed);
    EXPECT_FALSE(CrashManager::isCrashed);
    EXPECT_EQ(gm->buttonSel, 0);
    EXPECT_EQ(gm->brakeEffect, 0.0f);
    EXPECT_EQ(gm->timeCrack, 1.0f);
    EXPECT_EQ(gm->crashFader.GetValue(), 0.0f);
    // Checked along with the value, because a fader at 0 that still ran would move the scenery
    // again.
    EXPECT_FALSE(gm->crashFader.IsFading());
    EXPECT_EQ(gm->showDamage.GetValue(), 0.0f);
    EXPECT_EQ(CameraManager::mode, Mode::Main);
    EXPECT_FALSE(ragdoll->lockReleased) << "start pose restored";
    EXPECT_TRUE(pelvis->GetComponent<engine::Rigidbody>()->isKinematic);
    for (DamageVisualizer* m : marks) {
        EXPECT_FALSE(m->isCollided);
        EXPECT_EQ(m->trasparencyfader.GetValue(), 0.0f);
    }
    EXPECT_TRUE(hills->GetComponent<engine::Rigidbody>()->isKinematic);
    EXPECT_EQ(gm->audioSource->clip, gm->planeCruise);
    EXPECT_TRUE(gm->audioSource->loop);
    EXPECT_FLOAT_EQ(gm->audioSource->pitch, 1.0f);
    EXPECT_FALSE(MainScreen::allowInteraction);
    RunFor(1.0);
    EXPECT_EQ(MainScreen::inOut.GetDirection(), Utility::Fader::Directions::down);
    RunFor(1.05);
    EXPECT_TRUE(MainScreen::allowInteraction);
}

// --- Scenario B -------------------------------------------------------------------------

struct ProgressCase {
    // A name ending in "_Alt" selects scenario B, any other name scenario A.
    const char* scene;
    // Progress before the run; expected is the progress after it.
    int levelSolved;
    int expected;
};

class ScenarioBTest : public CrashStage, public ::testing::WithParamInterface<ProgressCase> {};

// An uninjured run raises the progress only if its scenario is the next one to solve: A takes 0 to
// 1 and B takes 1 to 2. B at 0 and A at 2 leave it alone, so nothing is skipped or lowered.
TEST_P(ScenarioBTest, UninjuredRunUpdatesTheProgressOfItsScenarioOnly) {
    const ProgressCase& c = GetParam();
    ProfileManager::levelSolved = c.levelSolved;
    Build(c.scene);
    EXPECT_EQ(GameManager::firstGameVersion, !std::string(c.scene).ends_with("_Alt"));
    EXPECT_EQ(gm->scenarioActivated, GameManager::firstGameVersion ? 1 : 0);
    PerfectPose();
    Frame();
    PressCrash();
    RunFor(18.0);
    EXPECT_EQ(gm->damageNumber, 0.0f);
    EXPECT_EQ(ProfileManager::levelSolved, c.expected);
}

INSTANTIATE_TEST_SUITE_P(Progress, ScenarioBTest,
                         ::testing::Values(ProgressCase{"Altuvo_Male_Alt", 0, 0}, ProgressCase{"Altuvo_Female_Alt", 1, 2},
                                           ProgressCase{"Altuvo_Female", 0, 1}, ProgressCase{"Altuvo_Male", 2, 2}));

TEST_F(CrashStage, ScenarioBMarksItsInjuriesByTimeWithoutContacts) {
    Build("Altuvo_Female_Alt");
    Pose(1.0f, false, 1.0f, 0.5f);   // skull, arms and legs
    Frame();
    PressCrash();
    // 12.9 s and then 13.1 s enclose the moment at which scenario B starts its marks. The marks
    // were armed at 10 s, so the first check also shows that arming alone starts none of them
    // here.
    RunFor(12.9);
    for (DamageVisualizer* m : marks) EXPECT_FALSE(m->trasparencyfader.IsFading());
    RunFor(0.2);
    EXPECT_TRUE(marks[0]->trasparencyfader.IsFading());
    EXPECT_TRUE(marks[1]->trasparencyfader.IsFading());
    EXPECT_FALSE(marks[2]->trasparencyfader.IsFading()) << "the belt was right";
    EXPECT_TRUE(marks[3]->trasparencyfader.IsFading());
}

} // namespace

namespace {

// Derives from CrashStage directly, because each language needs its own Build after the language
// has been set.
class WordedImagesTest : public CrashStage {};

TEST_F(WordedImagesTest, EveryImageWithAWordHasTheFormOfTheGameLanguage) {
    // The names are written out because the suffix follows no single rule: the crash images and
    // the badge mark the Italian form with _IT, while for try again the English form carries _EN.
    struct Case {
        LanguageManager::Language language;
        const char* crash;
        const char* crashPressed;
        const char* tryAgain;
        const char* replayBadge;
    } cases[] = {
        {LanguageManager::Language::EN, "GUI/Button_Crash", "GUI/Button_Crash_Pressed", "GUI/Button_TryAgain_EN", "GUI/Replay"},
        {LanguageManager::Language::IT, "GUI/Button_Crash_IT", "GUI/Button_Crash_Pressed_IT", "GUI/Button_TryAgain",
         "GUI/Replay_IT"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.crash);
        // The order matters: the language selects the words for the dictionary, and both must be
        // in place before Build starts the controller.
        LanguageManager::gameLanguage = c.language;
        LanguageManager::FillDictionary();
        Build("Altuvo_Male");
        ASSERT_TRUE(gm->buttonCrash[0] && gm->buttonCrash[1] && gm->buttonReset[0] && gm->replay);
        EXPECT_EQ(gm->buttonCrash[0]->source, c.crash);
        EXPECT_EQ(gm->buttonCrash[1]->source, c.crashPressed);
        EXPECT_EQ(gm->buttonReset[0]->source, c.tryAgain);
        EXPECT_EQ(gm->replay->source, c.replayBadge);
        // The help message names the button by the word it shows.
        const std::string help = LanguageManager::GetStringItem("Help_MSG2");
        EXPECT_NE(help.find(c.language == LanguageManager::Language::IT ? "IMPATTO" : "CRASH"), std::string::npos) << help;
        // Each round takes its scene and services down by hand and resets the static state, as the
        // fixture does between tests. The fixture calls TearDown once more at the end, so it has
        // to bear being repeated.
        TearDown();
        ResetGameClassState();
    }
    // The language is static and outlives this test, so later tests in the same process would
    // otherwise inherit it.
    LanguageManager::gameLanguage = LanguageManager::Language::EN;
}

} // namespace
