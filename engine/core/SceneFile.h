#pragma once
// ---------------------------------------------------------------------------
// SceneFile: builds nodes from scene and prefab files (JSON).
//
// A scene file:   { "name": "Empty", "nodes": [ NODE, ... ] }
// A prefab file:  NODE  (content/prefabs/NAME.json)
// NODE:
//   { "name": "Seat", "tag": "FrontSeat", "layer": "Limits", "active": true,
//     "position": [x, y, z], "rotation": [x, y, z] (Euler degrees),
//     "scale": [x, y, z] or a number, "dontDestroyOnLoad": false,
//     "components": [ { "type": "BoxCollider", "size": [1, 1, 1] }, ... ],
//     "children": [ NODE, ... ],
//     "prefab": "Passenger",
//     "overrides": { "Bip001 Pelvis/Bip001 Spine": { NODE keys } } }
// With "prefab", the node is built from the prefab's root; the entry's own
// keys then replace the root's (a listed component of a type the root
// already has changes that component's fields, otherwise it is added),
// its children are appended, and each "overrides" entry applies NODE keys
// to the prefab node at that path. Prefabs may include prefabs (at most 16
// deep, which also stops a prefab that includes itself).
//
// Node references in component fields are paths: "./a/b" from the
// component's node, "A/b/c" from a scene root, or else the first node of
// that name anywhere in the scene.
//
// Bad input never throws: unknown component types, unknown fields, bad
// values and unresolved references are logged one line each and skipped;
// a file that cannot be read or parsed makes Load return nullptr.
// ---------------------------------------------------------------------------
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine {

class Scene;
class Node;

class SceneFile {
public:
    // Builds content/scenes/NAME.json; Awake is not called yet.
    static std::unique_ptr<Scene> Load(const std::string& name);
    // Builds a scene from parsed JSON (tests, tools).
    static std::unique_ptr<Scene> FromJson(const nlohmann::json& doc, const std::string& name);
    // Calls Awake on every component of the scene that has not had it.
    // Inactive nodes' components wake when the node is activated.
    static void AwakeAll(Scene& scene);
    static void AwakeSubtree(Node& node);
    // Every problem of the last build, one line each (also logged).
    static inline std::vector<std::string> lastErrors;
};

} // namespace engine
