/*
 * Keeps one instance across scene changes and passes Escape on to the first active SceneLoader it
 * finds.
 */
#include "toolbox/presentation/QuitApplication.h"

#include "engine/core/Node.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "toolbox/presentation/SceneLoader.h"

namespace ostrane::toolbox {

void QuitApplication::Awake() {
    if (instance && instance != this) {
        engine::Destroy(node);
        return;
    }
    instance = this;
    // Leaves its parent first, so the parent's removal with the scene cannot take this node along.
    node->SetParent(nullptr);
    node->DontDestroyOnLoad();
}

void QuitApplication::OnDestroy() {
    // A duplicate destroyed by Awake must not clear the survivor's pointer.
    if (instance == this) instance = nullptr;
}

void QuitApplication::Update() {
    if (engine::Input::GetKeyDown(engine::Key::Escape)) Exit();
}

void QuitApplication::Exit() {
    SceneLoader* loader = nullptr;
    for (engine::Component* c : engine::Component::All())
        if (auto* l = dynamic_cast<SceneLoader*>(c); l && !c->destroyed && l->node->ActiveInHierarchy()) {
            loader = l;
            break;
        }
    if (!loader) return;
    // A paused game has a zero scale, which would carry over into the main scene.
    engine::Time::timeScale = 1.0f;
    if (loader->isMainScene() || !loadMainSceneBeforeQuit) loader->Exit();
    else loader->LoadMainScene();
}

} // namespace ostrane::toolbox
