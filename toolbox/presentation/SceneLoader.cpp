/*
 * Turns each kind of request into a build index and runs one sequence for it: fade out, wait in
 * real time, then start the asynchronous load. The isLoading flag is set when the sequence begins
 * and turns away further requests to this loader.
 */
#include "toolbox/presentation/SceneLoader.h"

#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/SceneList.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/platform/Platform.h"
#include "toolbox/presentation/ScreenFade.h"

namespace ostrane::toolbox {

void SceneLoader::Awake() {
    // The static mainScene outlives scenes, with -1 meaning unset. If the first loader wakes in
    // scene 2, a later one in scene 5 leaves it at 2 unless overrideMainScene is set, which makes
    // it 5.
    if (mainScene == -1 || overrideMainScene) mainScene = engine::SceneList::ActiveIndex();
}

ScreenFade* SceneLoader::screenFade() {
    // A found fade is cached; a failed search is repeated on the next call.
    if (m_screenFade) return m_screenFade;
    for (engine::Component* c : engine::Component::All())
        if (auto* f = dynamic_cast<ScreenFade*>(c); f && !c->destroyed) {
            m_screenFade = f;
            break;
        }
    return m_screenFade;
}

bool SceneLoader::isMainScene() const { return engine::SceneList::ActiveIndex() == mainScene; }

std::vector<std::string> SceneLoader::buildSceneList() { return engine::SceneList::Names(); }

std::string SceneLoader::GetSceneNameByBuildIndex(int i) { return engine::SceneList::NameAt(i); }

int SceneLoader::GetBuildIndexBySceneName(const std::string& name) { return engine::SceneList::IndexOf(name); }

void SceneLoader::LoadScene(const std::string& sceneName) {
    if (isLoading) return;
    const int index = GetBuildIndexBySceneName(sceneName);
    if (index == -1) {
        engine::Log::Error("Cannot find " + sceneName + " scene in build.");
        return;
    }
    LoadScene(index);
}

void SceneLoader::LoadScene(int sceneNum) {
    if (isLoading) return;
    StartSequence(Load(sceneNum));
}

engine::Sequence SceneLoader::Load(int sceneNum) {
    isLoading = true;
    ScreenFade* fade = screenFade();
    // A screen already covered needs no second fade or wait.
    if (fade && !fade->isOut) {
        fade->fadeTime(FADE_SCENE_DURATION);
        // The default time resolves to the 0.4 s just stored. The game-time wait it returns is not
        // used, since it would never end at a time scale of 0.
        fade->Out(true, ScreenFade::DEFAULT_FADE_TIME);
        const double until = engine::Time::realtimeSinceStartup + FADE_SCENE_DURATION;
        const double* clock = &engine::Time::realtimeSinceStartup;
        // The clock is read through a pointer to see its current value at each check, and the tiny
        // margin absorbs rounding.
        co_await engine::WaitUntil([clock, until] { return *clock + 1e-9 >= until; });
    }
    const std::string name = GetSceneNameByBuildIndex(sceneNum);
    if (name.empty()) {
        // What the platform's loader says of an index outside the build.
        engine::Log::Error("Scene with build index " + std::to_string(sceneNum) + " could not be loaded: it is not in the build");
        co_return;
    }
    engine::SceneManager::LoadSceneAsync(name);
}

// Past either end of the list the index has no name, so Load logs an error and loads nothing.
void SceneLoader::LoadNextScene() { LoadScene(engine::SceneList::ActiveIndex() + 1); }
void SceneLoader::LoadPrevScene() { LoadScene(engine::SceneList::ActiveIndex() - 1); }
void SceneLoader::ReloadCurrentScene() { LoadScene(engine::SceneManager::ActiveName()); }
void SceneLoader::LoadMainScene() { LoadScene(mainScene); }

void SceneLoader::Exit() {
    engine::Log::Info("Exit from the application.");
    engine::Platform::Quit();
}

} // namespace ostrane::toolbox
