/*
 * Turns scene JSON into a tree of nodes with components. FromJson runs one Builder over the node
 * entries, hands each finished root to the scene, and then lets the builder's linker resolve node
 * references, which needs the whole tree in place. Problems gather in the builder and the linker
 * and end up in lastErrors, while the rest of the scene is still built. Waking is a separate step:
 * AwakeAll and AwakeSubtree first list the components of active nodes and then wake them in that
 * order.
 */
#include "engine/core/SceneFile.h"

#include <map>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"

namespace engine {

using nlohmann::json;

namespace {

// Counts prefab includes, not child levels: Build passes depth + 1 only when it enters a prefab. A
// scene entry starts at 0, so a chain of 16 prefabs is built and a 17th is refused.
constexpr int kMaxPrefabDepth = 16;

// Holds the state of one build. The raw pointers in survivors stay good when nodes are handed to a
// parent or scene, because only the owning unique_ptr moves, not the node.
class Builder {
public:
    SceneLinker linker;
    std::vector<std::string> errors;
    std::vector<Node*> survivors;

    // Builds one node entry with its subtree, or returns null after recording an error. For a
    // prefab the order decides who wins: the prefab's own content first, then the entry's keys,
    // then the overrides. If all three set the root's or a child's value, the last one applied
    // stays.
    std::unique_ptr<Node> Build(const json& entry, int depth, const std::string& where) {
        if (!entry.is_object()) {
            Error(where + ": a node must be an object");
            return nullptr;
        }
        std::unique_ptr<Node> node;
        if (entry.contains("prefab")) {
            if (!entry["prefab"].is_string()) {
                Error(where + ": \"prefab\" must be a name");
                return nullptr;
            }
            const std::string prefab = entry["prefab"].get<std::string>();
            if (depth >= kMaxPrefabDepth) {
                Error(where + ": prefab \"" + prefab + "\" nested too deep (a prefab that includes itself?)");
                return nullptr;
            }
            const json* doc = Prefab(prefab);
            if (!doc) return nullptr;
            node = Build(*doc, depth + 1, "prefab " + prefab);
            // A failed root include takes the including node with it, so a prefab whose root names
            // itself yields no node. If only a child names it, just the child at the depth limit
            // is dropped.
            if (!node) return nullptr;
            Apply(*node, entry, depth, where, true);
            if (entry.contains("overrides")) {
                const json& ov = entry["overrides"];
                if (!ov.is_object()) {
                    Error(where + ": \"overrides\" must be an object of paths");
                } else {
                    for (auto it = ov.begin(); it != ov.end(); ++it) {
                        // Looked up after the entry's keys were applied, so a path can also reach
                        // children the entry itself has added.
                        Node* target = node->Find(it.key());
                        if (!target) {
                            Error(where + ": override path \"" + it.key() + "\" is not in prefab \"" + prefab + "\"");
                            continue;
                        }
                        Apply(*target, it.value(), depth, where + "/" + it.key(), true);
                    }
                }
            }
        } else {
            node = std::make_unique<Node>(entry.value("name", std::string("Node")));
            Apply(*node, entry, depth, where, false);
        }
        return node;
    }

private:
    std::map<std::string, json> prefabs;

    void Error(const std::string& e) { errors.push_back(e); }

    // Each prefab is read and parsed once per builder. The returned pointer must survive nested
    // builds that load further prefabs; std::map keeps its elements in place on insertion, which a
    // vector would not. Failures are not stored, so each use of a missing prefab is reported.
    const json* Prefab(const std::string& name) {
        if (auto it = prefabs.find(name); it != prefabs.end()) return &it->second;
        auto text = Resources::ReadText("prefabs/" + name + ".json");
        if (!text) {
            Error("prefab \"" + name + "\" not found");
            return nullptr;
        }
        // With exceptions turned off by the last argument, bad JSON comes back as a discarded
        // value.
        json doc = json::parse(*text, nullptr, false);
        if (doc.is_discarded()) {
            Error("prefab \"" + name + "\" is not valid JSON");
            return nullptr;
        }
        return &(prefabs[name] = std::move(doc));
    }

    // Writes only the keys that are present, which lets one function serve new nodes, prefab roots
    // and override targets. Components are merged by type when merge is set, but children are
    // appended in either case and never matched by name.
    void Apply(Node& node, const json& e, int depth, const std::string& where, bool merge) {
        if (!e.is_object()) {
            Error(where + ": node keys must be an object");
            return;
        }
        // A single number fills all three axes: "scale": 2 gives (2, 2, 2). The same holds for
        // "position".
        auto vec3 = [&](const char* key, glm::vec3& out) {
            if (!e.contains(key)) return;
            if (e[key].is_number()) {
                out = glm::vec3(e[key].get<float>());
            } else if (!detail::Assign(out, e[key])) {
                Error(where + ": \"" + key + "\" must be [x, y, z]");
            }
        };
        if (e.contains("name") && e["name"].is_string()) node.name = e["name"].get<std::string>();
        if (e.contains("tag") && e["tag"].is_string()) node.tag = e["tag"].get<std::string>();
        if (e.contains("layer")) {
            if (e["layer"].is_string()) {
                const int l = Layers::NameToLayer(e["layer"].get<std::string>());
                // A negative result means the name got no layer; the node then keeps the layer it
                // had.
                if (l >= 0) node.layer = l;
                else Error(where + ": no free layer for \"" + e["layer"].get<std::string>() + "\"");
            } else if (e["layer"].is_number_integer()) {
                node.layer = e["layer"].get<int>();
            }
        }
        if (e.contains("active") && e["active"].is_boolean()) node.SetActive(e["active"].get<bool>());
        if (e.contains("static") && e["static"].is_boolean()) node.isStatic = e["static"].get<bool>();
        vec3("position", node.localPosition);
        vec3("scale", node.localScale);
        if (e.contains("rotation") && !detail::Assign(node.localRotation, e["rotation"]))
            Error(where + ": \"rotation\" must be Euler degrees [x, y, z]");
        // Whether the node is a root cannot be told yet, since a parent is attached only after
        // Build returns. FromJson checks it once the tree is complete.
        if (e.value("dontDestroyOnLoad", false)) survivors.push_back(&node);

        if (e.contains("components")) {
            const json& cs = e["components"];
            if (!cs.is_array()) {
                Error(where + ": \"components\" must be a list");
            } else {
                for (const auto& c : cs) AddOrMerge(node, c, where, merge);
            }
        }
        if (e.contains("children")) {
            const json& ch = e["children"];
            if (!ch.is_array()) {
                Error(where + ": \"children\" must be a list");
            } else {
                for (std::size_t i = 0; i < ch.size(); ++i) {
                    // The label locates errors by name, or by index for unnamed nodes: the second
                    // child, unnamed, of root "Seat" in scene "Empty" is reported as
                    // "Empty:Seat/1". A child that cannot be built is left out and its siblings go
                    // on.
                    auto child = Build(ch[i], depth, where + "/" + ch[i].value("name", std::to_string(i)));
                    if (child) node.AddChild(std::move(child));
                }
            }
        }
    }

    // Without merge, each entry adds a component, so a node can list two of one type. With merge,
    // the entry changes an existing component of that type, and the last one if there are several,
    // because the loop does not stop at the first match.
    void AddOrMerge(Node& node, const json& c, const std::string& where, bool merge) {
        if (!c.is_object() || !c.contains("type") || !c["type"].is_string()) {
            Error(where + ": a component needs a \"type\"");
            return;
        }
        const std::string type = c["type"].get<std::string>();
        Component* target = nullptr;
        if (merge)
            for (auto& existing : node.Components())
                if (existing->typeName == type) target = existing.get();
        if (!target) {
            auto created = ComponentRegistry::Create(type);
            if (!created) {
                Error(where + ": unknown component type \"" + type + "\"");
                return;
            }
            // Later merges find the component by this name, so it must match the "type" text of
            // the file.
            created->typeName = type;
            target = node.AddComponent(std::move(created));
        }
        for (auto it = c.begin(); it != c.end(); ++it) {
            if (it.key() == "type") continue;
            if (it.key() == "enabled") {
                if (it.value().is_boolean()) target->enabled = it.value().get<bool>();
                continue;
            }
            // A rejected field is reported and the loop goes on, so the component keeps its other
            // fields.
            if (!ComponentRegistry::SetField(type, *target, it.key(), it.value(), &node, linker))
                Error(where + ": " + type + "." + it.key() + " is unknown or has a value of the wrong kind");
        }
    }
};

// Lists a node's components before those of its children. An inactive node ends the walk for its
// whole subtree.
void Collect(Node& n, std::vector<Component*>& out) {
    if (!n.ActiveInHierarchy()) return;
    for (auto& c : n.Components()) out.push_back(c.get());
    for (auto& ch : n.Children()) Collect(*ch, out);
}

// Works on a finished list, so an Awake that adds or removes nodes does not disturb the tree walk.
// The awoken flag is set before the call, so a nested AwakeSubtree from inside Awake cannot wake
// the same component twice.
void WakeAll(const std::vector<Component*>& list) {
    for (Component* c : list) {
        if (c->awoken || c->destroyed) continue;
        c->awoken = true;
        c->Awake();
    }
}

} // namespace

std::unique_ptr<Scene> SceneFile::FromJson(const json& doc, const std::string& name) {
    lastErrors.clear();
    if (!doc.is_object() || !doc.contains("nodes") || !doc["nodes"].is_array()) {
        lastErrors.push_back("scene \"" + name + "\" needs a \"nodes\" list");
        Log::Error(lastErrors.back());
        return nullptr;
    }
    // The caller may already have set the flag, so its old value is put back instead of false.
    const bool wasBuilding = SceneManager::building;
    SceneManager::building = true;
    auto scene = std::make_unique<Scene>(doc.value("name", name));
    Builder b;
    const json& nodes = doc["nodes"];
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        auto n = b.Build(nodes[i], 0, scene->name + ":" + nodes[i].value("name", std::to_string(i)));
        if (n) scene->AddRoot(std::move(n));
    }
    b.linker.Resolve(*scene);
    SceneManager::building = wasBuilding;
    for (auto& e : b.linker.errors) b.errors.push_back(scene->name + ": " + e);
    // Runs after Resolve, because references are looked up in this scene and a surviving root may
    // leave it here.
    for (Node* s : b.survivors) {
        if (s->Parent()) b.errors.push_back(scene->name + ": only a root node can survive scene loads (" + s->name + ")");
        else s->DontDestroyOnLoad();
    }
    for (auto& e : b.errors) Log::Error("scene file: " + e);
    lastErrors = std::move(b.errors);
    return scene;
}

std::unique_ptr<Scene> SceneFile::Load(const std::string& name) {
    // The name becomes part of a file path, so an empty name, "a/b" and ".." are refused before
    // any file is read.
    if (name.empty() || name.find('/') != std::string::npos || name.find("..") != std::string::npos) {
        Log::Error("scene name \"" + name + "\" is not a scene");
        return nullptr;
    }
    auto text = Resources::ReadText("scenes/" + name + ".json");
    if (!text) {
        Log::Error("scene \"" + name + "\" not found under " + (Resources::Root() / "scenes").string());
        return nullptr;
    }
    json doc = json::parse(*text, nullptr, false);
    if (doc.is_discarded()) {
        Log::Error("scene \"" + name + "\" is not valid JSON");
        return nullptr;
    }
    auto scene = FromJson(doc, name);
    // The file name replaces the "name" key of the document, so the active scene's name is the one
    // it was loaded by, which SceneList compares with its entries.
    if (scene) scene->name = name;
    return scene;
}

void SceneFile::AwakeAll(Scene& scene) {
    std::vector<Component*> list;
    for (auto& r : scene.Roots()) Collect(*r, list);
    WakeAll(list);
}

void SceneFile::AwakeSubtree(Node& node) {
    std::vector<Component*> list;
    Collect(node, list);
    WakeAll(list);
}

} // namespace engine
