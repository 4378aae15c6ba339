#pragma once
// ---------------------------------------------------------------------------
// SceneManager: the loaded scene, the scene of survivors, and scene loading
// by name from content/scenes/NAME.json.
//
// LoadScene(name) takes effect at the end of the current frame (or at once
// outside a frame); LoadSceneAsync builds the scene when called and swaps
// it in at the end of the current (or next) frame, setting the operation's
// isDone, so a sequence awaiting it resumes on the frame after. The old scene's components get OnDestroy; nodes that
// survive scene loads stay.
// ---------------------------------------------------------------------------
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Scene.h"

namespace engine {

struct AsyncOperation {
    bool isDone = false;
    bool failed = false;
    float progress = 0.0f;
    std::string sceneName;
    bool IsDone() const { return isDone; }
};

class SceneManager {
public:
    // The loaded scene (never null after the first load; "" before).
    static Scene& Active();
    // The scene that holds nodes surviving scene loads.
    static Scene& Persistent();
    static const std::string& ActiveName() { return Active().name; }

    static void LoadScene(const std::string& name);
    static std::shared_ptr<AsyncOperation> LoadSceneAsync(const std::string& name);

    // A scene built by code instead of a file (tests, tools).
    static void SetActive(std::unique_ptr<Scene> scene);

    // Called by Loop at the end of a frame: applies a requested load.
    static void ApplyPendingLoad();
    static bool InFrame();
    static void SetInFrame(bool inFrame);

    // Called when a new scene has become active (after its Awake calls).
    static inline std::vector<std::function<void(const std::string&)>> sceneLoaded;

    static void Reset();   // drops every scene (tests, shutdown)

    // Frees nodes and components marked by Destroy (end of frame).
    static void FlushDestroyed();
    // True while a scene is being built: components wake after the build.
    static inline bool building = false;
};

} // namespace engine
