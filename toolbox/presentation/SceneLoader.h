#pragma once
// ---------------------------------------------------------------------------
// SceneLoader: loads scenes of the build (engine::SceneList) by name, by
// index or relative to the current one, after fading the screen out (0.4 s
// of real time, with the volume); remembers the main scene (the first scene
// that carries a loader, unless a later one overrides it). A loader starts
// at most one load; it goes away with its scene.
// The engine's engine::SceneFile reads scene files; this class decides when
// and which scene is loaded.
// ---------------------------------------------------------------------------
#include <string>
#include <vector>

#include "engine/core/Component.h"

namespace ostrane::toolbox {

class ScreenFade;

class SceneLoader : public engine::Component {
public:
    static constexpr float FADE_SCENE_DURATION = 0.4f;   // seconds

    bool overrideMainScene = false;
    bool isLoading = false;
    static inline int mainScene = -1;
    ScreenFade* m_screenFade = nullptr;

    ScreenFade* screenFade();
    bool isMainScene() const;
    static std::vector<std::string> buildSceneList();
    static std::string GetSceneNameByBuildIndex(int buildIndex);
    static int GetBuildIndexBySceneName(const std::string& sceneName);

    void LoadScene(const std::string& sceneName);
    virtual void LoadScene(int sceneNum);
    void LoadNextScene();
    void LoadPrevScene();
    void ReloadCurrentScene();
    void LoadMainScene();
    void Exit();

    void Awake() override;

private:
    engine::Sequence Load(int sceneNum);
};

} // namespace ostrane::toolbox
