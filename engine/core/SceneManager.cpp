/*
 * Owns the active and the persistent scene and replaces the active one. During a frame LoadScene
 * only notes the name, while LoadSceneAsync builds at once and parks the result; ApplyPendingLoad
 * later carries out both. Each load builds the new scene before Activate touches the old one, so a
 * failed build leaves the current scene running.
 */
#include "engine/core/SceneManager.h"

#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/SceneFile.h"
#include "engine/core/Time.h"

namespace engine {

namespace {
std::unique_ptr<Scene>& ActivePtr() {
    static std::unique_ptr<Scene> active = std::make_unique<Scene>("");
    return active;
}
Scene& PersistentScene() {
    static Scene persistent("DontDestroyOnLoad");
    return persistent;
}
bool inFrame = false;
std::string pendingName;
bool pendingLoad = false;
std::unique_ptr<Scene> pendingBuilt;            // a background load ready to swap in
std::shared_ptr<AsyncOperation> pendingOp;

// The old scene is cleared while it is still the active one, so its teardown code sees it through
// Active(). The load time is set before the Awake calls, which can therefore read it, and the
// callbacks come last.
void Activate(std::unique_ptr<Scene> scene) {
    auto& active = ActivePtr();
    if (active) active->Clear();
    active = std::move(scene);
    Time::levelLoadTime = Time::time;
    SceneFile::AwakeAll(*active);
    SceneFile::AwakeAll(PersistentScene());   // roots the new scene moved there
    // A copy, because a callback may replace the scene that owns the name.
    const std::string name = active->name;
    for (auto& cb : SceneManager::sceneLoaded) cb(name);
}

std::unique_ptr<Scene> Build(const std::string& name) {
    SceneManager::building = true;
    auto scene = SceneFile::Load(name);
    SceneManager::building = false;
    return scene;
}
} // namespace

Scene& SceneManager::Active() { return *ActivePtr(); }
Scene& SceneManager::Persistent() { return PersistentScene(); }

bool SceneManager::InFrame() { return inFrame; }
void SceneManager::SetInFrame(bool f) { inFrame = f; }

void SceneManager::LoadScene(const std::string& name) {
    if (inFrame) {
        pendingName = name;
        pendingLoad = true;
        return;
    }
    auto scene = Build(name);
    if (!scene) {
        Log::Error("scene \"" + name + "\" could not be loaded; the current scene stays");
        return;
    }
    Activate(std::move(scene));
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(const std::string& name) {
    auto op = std::make_shared<AsyncOperation>();
    op->sceneName = name;
    // The file is read and built now; the swap happens at the end of the
    // frame so a sequence awaiting the operation resumes on the next one.
    auto scene = Build(name);
    if (!scene) {
        Log::Error("scene \"" + name + "\" could not be loaded; the current scene stays");
        op->failed = true;
        op->isDone = true;
        op->progress = 1.0f;
        return op;
    }
    // Stays at 0.9 while the built scene waits; the swap sets it to 1.
    op->progress = 0.9f;
    pendingBuilt = std::move(scene);
    pendingOp = op;
    return op;
}

void SceneManager::SetActive(std::unique_ptr<Scene> scene) {
    if (!scene) return;
    Activate(std::move(scene));
}

// If both kinds of load are waiting, the prebuilt scene is activated first and the named one then
// replaces it, so the LoadScene request wins.
void SceneManager::ApplyPendingLoad() {
    if (pendingBuilt) {
        auto op = std::move(pendingOp);
        Activate(std::move(pendingBuilt));
        pendingBuilt.reset();
        if (op) {
            op->progress = 1.0f;
            op->isDone = true;
        }
    }
    if (pendingLoad) {
        // Cleared before the build, so a failed load is not tried again every frame and a request
        // made during activation is kept for the next call.
        pendingLoad = false;
        const std::string name = pendingName;
        auto scene = Build(name);
        if (!scene) {
            Log::Error("scene \"" + name + "\" could not be loaded; the current scene stays");
            return;
        }
        Activate(std::move(scene));
    }
}

void SceneManager::Reset() {
    FlushDestroyed();
    pendingBuilt.reset();
    pendingOp.reset();
    pendingLoad = false;
    ActivePtr()->Clear();
    ActivePtr() = std::make_unique<Scene>("");
    PersistentScene().Clear();
    sceneLoaded.clear();
}

} // namespace engine
