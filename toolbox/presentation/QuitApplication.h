#pragma once
// ---------------------------------------------------------------------------
// QuitApplication: the escape (back) key returns to the main scene, or in
// the main scene (or without loadMainSceneBeforeQuit) ends the program,
// through the scene's SceneLoader; one instance lives for the whole run.
// ---------------------------------------------------------------------------
#include "engine/core/Component.h"

namespace ostrane::toolbox {

class QuitApplication : public engine::Component {
public:
    bool loadMainSceneBeforeQuit = true;
    static inline QuitApplication* instance = nullptr;

    void Exit();
    void Awake() override;
    void Update() override;
    void OnDestroy() override;
};

} // namespace ostrane::toolbox
