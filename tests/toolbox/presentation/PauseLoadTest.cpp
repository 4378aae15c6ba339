// Pause and resume (time scale, audio, focus rules) and scene loading
// (main scene, one load at a time, names not in the build).
#include "PresentationFixture.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "toolbox/presentation/PauseManager.h"
#include "toolbox/presentation/QuitApplication.h"
#include "toolbox/presentation/SceneLoader.h"
#include "toolbox/presentation/UIScreenFade.h"

using ostrane::toolbox::PauseManager;
using ostrane::toolbox::SceneLoader;

namespace {
// Four seconds of a constant level, long enough that the positions 1.5 s and 3 s used below both
// lie inside the clip.
std::shared_ptr<engine::AudioClip> Tone() {
    std::vector<float> s(48000 * 4, 0.1f);
    return engine::AudioClip::Create("tone", std::move(s), 1, 48000);
}
} // namespace

TEST_F(PresentationTest, PauseWithAudioRemembersPositionsAndKeepsExcludedSourcesPlaying) {
    engine::Node* music = Root("Music");
    auto* a = music->AddComponent<engine::AudioSource>();
    a->clip = Tone();
    engine::Node* voice = Root("Voice");
    auto* b = voice->AddComponent<engine::AudioSource>();
    b->clip = Tone();
    engine::Node* n = Root("Pause");
    auto* pm = n->AddComponent<PauseManager>();
    pm->pausePlayingAudiosources = true;
    pm->excludedSources = {voice};
    // Adding the component already ran Awake with the default settings, so it is called again to
    // take in the excluded source.
    pm->Awake();   // the settings above are scene settings: read when created
    a->Play();
    b->Play();
    a->SetTime(1.5f);
    // One call stops game time, pauses the listener and stores the position of each playing source
    // that is not excluded. The excluded one is told to ignore the listener's pause instead.
    pm->SetPause(true);
    EXPECT_TRUE(PauseManager::inPause());
    EXPECT_EQ(engine::Time::timeScale, 0.0f);
    EXPECT_TRUE(engine::AudioListener::pause);
    EXPECT_TRUE(b->ignoreListenerPause);
    // Must come before the subscript below, which would insert a missing entry with position 0 and
    // hide that a was never stored.
    ASSERT_EQ(pm->pausedAudioSources.count(a), 1u);
    EXPECT_EQ(pm->pausedAudioSources.count(b), 0u);
    EXPECT_NEAR(pm->pausedAudioSources[a], 1.5f, 1e-3f);
    // Moves the source off its stored position, so that the return to 1.5 s can only come from the
    // resume.
    a->SetTime(3.0f);
    pm->SetPause(false);
    EXPECT_EQ(engine::Time::timeScale, 1.0f);
    EXPECT_FALSE(engine::AudioListener::pause);
    EXPECT_NEAR(a->GetTime(), 1.5f, 1e-3f);   // restored
    // Emptied on resume, so the next pause starts without positions or source pointers from this
    // one.
    EXPECT_TRUE(pm->pausedAudioSources.empty());
}

TEST_F(PresentationTest, FocusRulesTellAutomaticFromManualPauses) {
    auto* pm = Root("Pause")->AddComponent<PauseManager>();
    pm->pauseOnLostFocus = pm->resumeOnGainFocus = true;
    struct Step {
        const char* what;
        std::function<void()> act;
        bool paused, automatic;
    };
    // The steps run in this order and each starts from the state the last one left, so rows cannot
    // be moved or dropped alone. The automatic mark is what lets a regained focus end a pause: a
    // pause made by the player has no mark and stays.
    const std::vector<Step> steps = {
        {"focus lost", [&] { pm->OnApplicationFocus(false); }, true, true},
        {"focus back", [&] { pm->OnApplicationFocus(true); }, false, false},
        {"player pauses", [&] { pm->SetPause(true); }, true, false},
        {"focus lost while paused", [&] { pm->OnApplicationFocus(false); }, true, false},
        {"focus back leaves it paused", [&] { pm->OnApplicationFocus(true); }, true, false},
        {"player resumes", [&] { pm->TogglePause(); }, false, false},
        {"pause disabled", [&] { pm->enablePause(false); }, false, false},
        {"focus lost: no pause, but marked", [&] { pm->OnApplicationFocus(false); }, false, true},
    };
    for (const Step& s : steps) {
        s.act();
        EXPECT_EQ(PauseManager::inPause(), s.paused) << s.what;
        EXPECT_EQ(PauseManager::automaticPause, s.automatic) << s.what;
        EXPECT_EQ(engine::Time::timeScale, s.paused ? 0.0f : 1.0f) << s.what;
    }
    // In a development run the rules apply only when allowed.
    pm->enablePause(true);
    // The pause state is static and belongs to the class, not to pm, so it is set to a known value
    // before the next part.
    PauseManager::inPause(false);
    engine::Platform::isEditor = true;
    pm->OnApplicationFocus(false);
    EXPECT_FALSE(PauseManager::inPause());
    // The same call now pauses; this flag is the only thing that changed in between.
    pm->allowFocusControlInEditor = true;
    pm->OnApplicationFocus(false);
    EXPECT_TRUE(PauseManager::inPause());
}

TEST_F(PresentationTest, SceneLoaderKeepsTheFirstMainSceneAndLoadsOnce) {
    // The main scene is kept as a position in this list: "Test" is the running scene and stands at
    // index 1.
    engine::SceneList::Set({"First", "Test", "Other"});
    auto* first = Root("Loader")->AddComponent<SceneLoader>();
    EXPECT_EQ(SceneLoader::mainScene, 1);
    EXPECT_TRUE(first->isMainScene());
    // "Test" moves to index 0, so a loader that wrongly took over would show as 0 instead of the 1
    // kept from the first.
    engine::SceneList::Set({"Test", "First"});
    Root("Second")->AddComponent<SceneLoader>();   // not overriding: the main scene stays
    EXPECT_EQ(SceneLoader::mainScene, 1);
    auto* over = Root("Third")->AddComponent<SceneLoader>();
    (void)over;
    engine::Node* o = Root("Override");
    auto* overriding = o->AddComponent<SceneLoader>();
    overriding->overrideMainScene = true;
    // The flag was set after Awake had run, so Awake is called again to act on it and takes the
    // current index, 0.
    overriding->Awake();
    EXPECT_EQ(SceneLoader::mainScene, 0);

    first->LoadScene("Missing");
    EXPECT_TRUE(Logged("Cannot find Missing scene in build."));
    // A refused name must not leave the loader marked as loading, or later loads would be ignored
    // like a second one during a load.
    EXPECT_FALSE(first->isLoading);
    first->LoadScene(7);   // outside the build: the loader reports it
    Frames(1);
    EXPECT_TRUE(Logged("build index 7"));
}

TEST_F(PresentationTest, LoadFadesOutForFourTenthsOfRealTimeThenSwitchesOnce) {
    engine::SceneList::Set({"Test", "Empty"});
    engine::Node* f = Root("Fade");
    f->AddComponent<engine::CanvasGroup>();
    f->AddComponent<engine::Image>();
    auto* fade = f->AddComponent<ostrane::toolbox::UIScreenFade>();
    fade->fadeOnStart = false;
    auto* loader = Root("Loader")->AddComponent<SceneLoader>();
    Frames(1);
    int outs = 0;
    fade->onFadeOut.AddListener([&] { ++outs; });
    engine::Time::timeScale = 0.0f;   // a paused game still leaves
    loader->LoadScene("Empty");
    loader->LoadScene("Empty");       // ignored: a load is running
    // No frame has run since LoadScene, so the fade starts within the call itself, and the second
    // call has not started another.
    EXPECT_EQ(outs, 1);
    EXPECT_FLOAT_EQ(fade->m_fadeTime, SceneLoader::FADE_SCENE_DURATION);
    // These frames make 0.3 s of real time, short of the 0.4 s wait, so the old scene is still
    // active. Three more bring it to 0.6 s and the switch is done.
    Frames(3, 0.1f);
    EXPECT_EQ(engine::SceneManager::ActiveName(), "Test");
    Frames(3, 0.1f);
    EXPECT_EQ(engine::SceneManager::ActiveName(), "Empty");
    // The counter is a local of the test, so it can be read after the switch without touching
    // nodes of the scene that was left.
    EXPECT_EQ(outs, 1);
}
