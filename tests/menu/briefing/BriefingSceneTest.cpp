// The "Briefing" content scene played headless through the real loop: the
// lines follow one another with their poses, shots and subtitles, the masks
// drop on their tubes, the mouth moves only while a clip plays, Italian and
// the second scenario's brace, the pop-up's skip and replay, the back key
// and focus loss pause it, and the way in from the information screen and
// back again writes no research line.
#include <cmath>

#include <glm/gtc/quaternion.hpp>
#include <functional>
#include <string>
#include <vector>

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Time.h"
#include "engine/gui/GUI.h"
#include "engine/gui/GuiService.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInput.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Text.h"
#include "menu/LanguageManager.h"
#include "menu/MainScreen.h"
#include "menu/SafetyBriefing.h"
#include "profile/ProfileManager.h"
#include "profile/ResearchBacklog.h"
#include "tests/support/GameSceneTest.h"
#include "toolbox/presentation/CameraDirector.h"
#include "toolbox/presentation/CameraPath.h"
#include "toolbox/presentation/CameraShot.h"
#include "toolbox/presentation/HierarchyPoses.h"
#include "toolbox/presentation/LocalizationManager.h"
#include "toolbox/presentation/MenuManager.h"
#include "toolbox/presentation/PauseManager.h"
#include "toolbox/speech/MessageSequencer.h"
#include "toolbox/speech/SubtitleManager.h"

using ostrane::toolbox::LocalizationManager;
using ostrane::toolbox::PauseManager;
using ostrane::toolbox::SystemLanguage;

namespace {

constexpr const char* kHead = "CabinCrew/Pelvis/Spine/Neck/Head";
constexpr const char* kFace = "CabinCrew/Pelvis/Spine/Neck/Head/Nod/FaceRoot/Face";

struct BriefingScene : GameSceneTest {
    engine::ScriptedInput script;

    void SetUp() override {
        GameSceneTest::SetUp();
        LanguageManager::gameLanguage = LanguageManager::Language::EN;
        PauseManager::m_inPause = false;
        PauseManager::automaticPause = false;
        PauseManager::instance = nullptr;
        SafetyBriefing::instance = nullptr;
        ostrane::toolbox::camerasystem::CameraPath::enabledSplineController = nullptr;
        engine::Time::timeScale = 1.0f;
        engine::Input::SetScreen(1280, 720, 0);
        engine::GuiService::ConnectScript(script);
        script.unscaledClock = true;
        engine::Loop::AddService(&script);
    }
    void TearDown() override {
        engine::Loop::RemoveService(&script);
        GameSceneTest::TearDown();
        engine::Time::timeScale = 1.0f;
        LanguageManager::gameLanguage = LanguageManager::Language::EN;
    }
    // Runs one script command 0.1 s of real time from now, then plays on.
    void Play(const std::string& command, float seconds) {
        script.Load("at " + std::to_string(engine::Time::realtimeSinceStartup + 0.1) + " " + command + "\n");
        Seconds(seconds);
    }
    static bool RunUntil(const std::function<bool()>& done, double frames = 60 * 90) {
        for (int i = 0; i < frames; ++i) {
            if (done()) return true;
            engine::Loop::Step(kFrame);
        }
        return done();
    }
    static SafetyBriefing* B() { return SafetyBriefing::instance; }
    static std::string LineText(int line, SystemLanguage language) {
        return LocalizationManager::GetTranscription(B()->ForScenario(B()->lineKeys[static_cast<std::size_t>(line)]), language);
    }
    static ostrane::toolbox::HierarchyPoses* Poses() { return Find("Briefing")->GetComponent<ostrane::toolbox::HierarchyPoses>(); }
    static ostrane::SubtitleManager* Subtitles() { return Find("Briefing")->GetComponent<ostrane::SubtitleManager>(); }
    static ostrane::toolbox::MessageSequencer* Voice() {
        return engine::SceneManager::Active().Find(kHead)->GetComponent<ostrane::toolbox::MessageSequencer>();
    }
    static engine::AudioSource* VoiceSource() {
        return engine::SceneManager::Active().Find(kHead)->GetComponent<engine::AudioSource>();
    }
    static engine::MeshRenderer* Face() {
        return engine::SceneManager::Active().Find(kFace)->GetComponent<engine::MeshRenderer>();
    }
    static ostrane::toolbox::camerasystem::CameraDirector* Director() {
        return Find("Director")->GetComponent<ostrane::toolbox::camerasystem::CameraDirector>();
    }
    static engine::Node* Camera() { return Find("Main Camera"); }
};

} // namespace

TEST_F(BriefingScene, LinesFollowWithTheirPosesShotsSubtitlesAndMasksThenTheMenuComesBack) {
    LoadGameScene("Briefing");
    Frames(1);
    ASSERT_NE(B(), nullptr);
    ASSERT_EQ(B()->lineKeys.size(), 5u);
    ASSERT_EQ(Poses()->poseCount(), 5) << "Standing, Pointing, Exits, BraceA, BraceB";
    EXPECT_EQ(B()->scenario, 'A');
    // The pop-up's labels come from the localisation files.
    EXPECT_EQ(Find("SkipLabel")->GetComponent<engine::Text>()->text, "Skip");
    EXPECT_EQ(Find("ReplayLabel")->GetComponent<engine::Text>()->text, "Replay");
    for (engine::Node* m : B()->masks) EXPECT_FALSE(m->ActiveSelf());

    // The aisle shot travels along its path towards the figure while the
    // first line is spoken.
    ASSERT_TRUE(RunUntil([] { return B()->currentLine == 0; }));
    Seconds(0.3f);
    const float z0 = Camera()->GetPosition().z;
    Seconds(2.0f);
    EXPECT_GT(Camera()->GetPosition().z, z0 + 0.3f) << "the camera moves up the aisle";

    const double started = engine::Time::time;
    float clips = 0.0f;
    for (int line = 0; line < 5; ++line) {
        ASSERT_TRUE(RunUntil([line] { return B()->currentLine == line; })) << line;
        const std::string text = LineText(line, SystemLanguage::English);
        ASSERT_FALSE(text.empty()) << line;
        auto clip = ostrane::toolbox::TextToSpeech::GetLocalClip(text, SystemLanguage::English);
        ASSERT_TRUE(clip) << "recorded at build time: " << text;
        clips += clip->Length();
        Seconds(0.1f);
        EXPECT_EQ(Voice()->actualMessage, text) << line;
        EXPECT_TRUE(VoiceSource()->IsPlaying()) << line;
        EXPECT_TRUE(Subtitles()->panelVisible) << line;
        EXPECT_NE(text.find(Subtitles()->subtitleText), std::string::npos) << Subtitles()->subtitleText;
        EXPECT_EQ(Subtitles()->subjectText, "Cabin crew");
        // After the change (eased: 1.4 s) the camera stands at the line's
        // shot and the figure in the line's pose.
        Seconds(line == 0 ? 0.1f : 1.6f);
        auto* shot = B()->lineShots[static_cast<std::size_t>(line)]->GetComponent<ostrane::toolbox::camerasystem::CameraShot>();
        EXPECT_EQ(Director()->actualPlace(), shot) << line;
        if (line > 0) EXPECT_LT(glm::distance(Camera()->GetPosition(), shot->node->GetPosition()), 0.01f) << line;
        EXPECT_EQ(Poses()->currentPoseIndex(), B()->PoseIndex(B()->ForScenario(B()->linePoses[static_cast<std::size_t>(line)])))
            << line;
        if (line == 2) {
            // The masks have fallen and hang on tubes that sag between the
            // panel and the mask.
            Seconds(1.5f);
            for (std::size_t i = 0; i < B()->masks.size(); ++i) {
                engine::Node* mask = B()->masks[i];
                ASSERT_TRUE(mask->ActiveInHierarchy());
                EXPECT_LT(mask->GetPosition().y, 1.68f - 0.35f) << i;
                auto* tube = B()->tubes[i]->GetComponent<engine::MeshRenderer>();
                ASSERT_TRUE(tube && tube->mesh) << i;
                EXPECT_EQ(tube->mesh->VertexCount() % 8, 0u);
                EXPECT_GT(tube->mesh->VertexCount(), 8u * 8u);
                EXPECT_EQ(tube->mesh->triangles.size(), 6u * 8u * (tube->mesh->VertexCount() / 8 - 1));
                EXPECT_LT(tube->mesh->boundsMin.y, mask->GetPosition().y + 0.01f) << "the tube reaches down to its mask";
            }
        }
    }
    // The last line ends, the screen fades out and the menu's scene is back.
    ASSERT_TRUE(RunUntil([] { return engine::SceneManager::ActiveName() == "Empty"; }));
    EXPECT_GE(engine::Time::time - started, clips) << "every line lasted its clip";
}

TEST_F(BriefingScene, TheMouthMovesOnlyWhileTheClipPlays) {
    LoadGameScene("Briefing");
    Frames(1);
    engine::MeshRenderer* face = Face();
    ASSERT_EQ(face->BlendShapeCount(), 3);
    EXPECT_EQ(face->GetBlendShapeName(0), "blink");
    EXPECT_EQ(face->GetBlendShapeName(1), "a");
    EXPECT_EQ(face->GetBlendShapeName(2), "o");
    int playingFrames = 0, openFrames = 0, quietFrames = 0;
    float maxWhilePlaying = 0.0f, maxWhileQuiet = 0.0f;
    double lastPlaying = -100.0;
    bool blinked = false;
    engine::Node* nod = engine::SceneManager::Active().Find("CabinCrew/Pelvis/Spine/Neck/Head/Nod");
    ASSERT_NE(nod, nullptr);
    float maxNod = 0.0f;   // degrees from rest
    // The start (silent), the first two lines and the pauses after them.
    while (B() && B()->currentLine < 2 && engine::Time::time < 60.0) {
        engine::Loop::Step(kFrame);
        const float mouth = face->GetBlendShapeWeight(1) + face->GetBlendShapeWeight(2);
        blinked = blinked || face->GetBlendShapeWeight(0) > 50.0f;
        maxNod = std::max(maxNod, glm::degrees(glm::angle(nod->localRotation)));
        if (VoiceSource()->IsPlaying()) {
            lastPlaying = engine::Time::time;
            ++playingFrames;
            openFrames += mouth > 2.0f;
            maxWhilePlaying = std::max(maxWhilePlaying, mouth);
        } else if (engine::Time::time - lastPlaying > 0.35) {   // the smoothing has let go
            ++quietFrames;
            maxWhileQuiet = std::max(maxWhileQuiet, mouth);
        }
    }
    ASSERT_EQ(B()->currentLine, 2);
    EXPECT_GT(playingFrames, 120);
    EXPECT_GT(quietFrames, 40) << "the silent start and the pause after each line";
    EXPECT_GT(maxWhilePlaying, 20.0f);
    EXPECT_GT(openFrames, playingFrames / 3) << "the mouth moves through the clip, not once";
    EXPECT_LT(maxWhileQuiet, 0.5f) << "closed while nothing plays";
    EXPECT_TRUE(blinked) << "the eyes blink meanwhile";
    // The head nods with the voice, a few degrees from rest at most, however long she talks.
    EXPECT_GT(maxNod, 0.05f);
    EXPECT_LT(maxNod, 6.0f);
}

TEST_F(BriefingScene, ItalianAndTheSecondScenarioBrace) {
    LanguageManager::gameLanguage = LanguageManager::Language::IT;
    engine::SceneManager::LoadScene("Start");
    Frames(1);                          // the stored profile (none) is read
    ProfileManager::levelSolved = 1;   // only the first scenario solved: the second comes next
    engine::SceneManager::LoadScene("Briefing");
    Frames(1);
    EXPECT_EQ(B()->scenario, 'B');
    EXPECT_EQ(Find("SkipLabel")->GetComponent<engine::Text>()->text, "Salta");
    EXPECT_EQ(Find("ReplayLabel")->GetComponent<engine::Text>()->text, "Ripeti");
    // Every line of both scenarios is recorded in both languages.
    for (const char* key : {"Briefing/Welcome", "Briefing/Belt", "Briefing/Oxygen", "Briefing/BraceA", "Briefing/BraceB",
                            "Briefing/Exits"})
        for (SystemLanguage language : {SystemLanguage::English, SystemLanguage::Italian}) {
            const std::string text = LocalizationManager::GetTranscription(key, language);
            ASSERT_FALSE(text.empty()) << key;
            EXPECT_TRUE(ostrane::toolbox::TextToSpeech::GetLocalClip(text, language)) << key;
        }
    ASSERT_TRUE(RunUntil([] { return B()->currentLine == 3; }));
    Seconds(0.1f);
    const std::string brace = LocalizationManager::GetTranscription("Briefing/BraceB", SystemLanguage::Italian);
    EXPECT_EQ(Voice()->actualMessage, brace);
    EXPECT_EQ(Voice()->m_language, SystemLanguage::Italian);
    EXPECT_TRUE(VoiceSource()->IsPlaying());
    EXPECT_EQ(Subtitles()->subjectText, "Assistente di volo");
    Seconds(1.2f);
    EXPECT_EQ(Poses()->currentPoseIndex(), B()->PoseIndex("BraceB"));
    // Folded forward: the head is far below where it stands upright.
    EXPECT_LT(engine::SceneManager::Active().Find(kHead)->GetPosition().y, 1.2f);
}

TEST_F(BriefingScene, ReplaySkipBackKeyAndFocusLoss) {
    LoadGameScene("Briefing");
    Frames(1);
    auto* menus = Find("Canvas")->GetComponent<ostrane::uisystem::MenuManager>();
    ASSERT_TRUE(RunUntil([] { return B()->currentLine == 2; }));
    Seconds(1.0f);
    ASSERT_TRUE(B()->masks.front()->ActiveSelf());
    const int spoken = B()->linesSpoken;

    // Replay: from the first line again, with the masks back in the panel.
    Play("click @Replay", 0.3f);
    EXPECT_EQ(B()->currentLine, -1) << "the short wait before the first line";
    EXPECT_FALSE(B()->masks.front()->ActiveSelf());
    EXPECT_FALSE(Subtitles()->panelVisible);
    ASSERT_TRUE(RunUntil([] { return B()->currentLine == 0; }));
    EXPECT_EQ(B()->linesSpoken, spoken + 1);
    EXPECT_EQ(Poses()->currentPoseIndex(), B()->PoseIndex("Standing")) << "back from pointing at the masks";

    // The back key pauses (the pop-up's Pause button): time stands, the voice
    // waits, the pause panel lies over the pop-up.
    Seconds(1.0f);
    Play("key escape", 0.5f);
    EXPECT_TRUE(PauseManager::inPause());
    EXPECT_EQ(engine::Time::timeScale, 0.0f);
    EXPECT_TRUE(engine::AudioListener::pause);
    EXPECT_TRUE(Find("PausePanel")->ActiveSelf());
    const double frozen = engine::Time::time;
    const float voiceAt = VoiceSource()->GetTime();
    Seconds(1.0f);
    EXPECT_EQ(engine::Time::time, frozen);
    EXPECT_EQ(VoiceSource()->GetTime(), voiceAt) << "the clip waits where it was";
    EXPECT_EQ(B()->currentLine, 0);
    // The back key again: the pause panel's Resume.
    Play("key escape", 0.6f);
    EXPECT_FALSE(PauseManager::inPause());
    EXPECT_EQ(engine::Time::timeScale, 1.0f);
    EXPECT_FALSE(engine::AudioListener::pause);
    EXPECT_TRUE(VoiceSource()->IsPlaying());
    EXPECT_GT(VoiceSource()->GetTime(), voiceAt);
    EXPECT_EQ(menus->popupMenu(), nullptr);

    // Losing the focus pauses too, and the pause stays when it comes back
    // until the player resumes.
    Play("focus lost", 0.3f);
    EXPECT_TRUE(PauseManager::inPause());
    Play("focus gained", 0.3f);
    EXPECT_TRUE(PauseManager::inPause());
    // Turned to portrait and back meanwhile: still paused.
    engine::Input::SetScreen(600, 1000, 0);
    Frames(2);
    engine::Input::SetScreen(1280, 720, 0);
    Frames(2);
    EXPECT_TRUE(PauseManager::inPause());
    EXPECT_EQ(engine::Time::timeScale, 0.0f);
    Play("click @Resume", 0.6f);
    EXPECT_FALSE(PauseManager::inPause());
    EXPECT_EQ(engine::Time::timeScale, 1.0f);

    // Skip from a pause: the briefing ends at once and the menu's scene comes back.
    Play("key escape", 0.6f);
    ASSERT_TRUE(PauseManager::inPause());
    Play("click @SkipPaused", 0.2f);
    EXPECT_TRUE(B()->finished);
    EXPECT_FALSE(PauseManager::inPause());
    EXPECT_FALSE(Subtitles()->panelVisible);
    EXPECT_FALSE(VoiceSource()->IsPlaying());
    ASSERT_TRUE(RunUntil([] { return engine::SceneManager::ActiveName() == "Empty"; }, 120));
}

TEST_F(BriefingScene, FromTheInformationScreenAndBackWithoutAResearchLine) {
    engine::SceneManager::LoadScene("Start");
    ASSERT_TRUE(RunUntil([] { return MainScreen::menuState == MainScreen::MenuState::First && MainScreen::CoverIsAway(); }, 600));
    Frames(2);
    Play("click @Info", 0.2f);
    ASSERT_EQ(MainScreen::menuState, MainScreen::MenuState::Info);
    ASSERT_TRUE(engine::GUI::FindNamedRect("Briefing").has_value());
    const std::int32_t lines = ProfileManager::upIndex;
    const std::size_t owed = ResearchBacklog::Owed();

    Play("click @Briefing", 0.2f);
    ASSERT_EQ(engine::SceneManager::ActiveName(), "Briefing");
    ASSERT_NE(B(), nullptr);
    // The menu draws nothing over the briefing, and leaves its back key alone.
    EXPECT_FALSE(engine::GUI::FindNamedRect("CLOSE").has_value());
    EXPECT_FALSE(engine::GUI::FindNamedRect("Briefing").has_value());
    ASSERT_TRUE(RunUntil([] { return B()->currentLine == 0; }));

    // A portrait window gets the turn-your-device screen, and the briefing waits.
    engine::Input::SetScreen(600, 1000, 0);
    Frames(2);
    EXPECT_TRUE(engine::GUI::FindNamedRect("TurnDevice").has_value());
    EXPECT_EQ(engine::Time::timeScale, 0.0f);
    engine::Input::SetScreen(1280, 720, 0);
    Frames(2);
    EXPECT_FALSE(engine::GUI::FindNamedRect("TurnDevice").has_value());
    EXPECT_EQ(engine::Time::timeScale, 1.0f);

    Play("click @Skip", 0.2f);
    ASSERT_TRUE(RunUntil([] { return engine::SceneManager::ActiveName() == "Empty"; }, 120));
    Frames(2);
    EXPECT_EQ(MainScreen::menuState, MainScreen::MenuState::Info) << "back where the player left";
    EXPECT_TRUE(engine::GUI::FindNamedRect("Briefing").has_value());
    EXPECT_EQ(ProfileManager::upIndex, lines) << "no research line";
    EXPECT_EQ(ResearchBacklog::Owed(), owed);
}
