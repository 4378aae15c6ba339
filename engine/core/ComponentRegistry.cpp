/*
 * Turns scene JSON into component state and event calls. Component types are kept by name in one
 * shared map, which Create, SetField and InvokeMethod look up, while the Assign overloads convert
 * JSON to field values and return false when a value does not fit. Node references may point at
 * nodes not yet built, so they are queued in a SceneLinker, and Resolve fills them in once the
 * nodes exist. Event calls are stored with names and paths, have their nodes linked the same way,
 * and find their component and method each time they run.
 */
#include "engine/core/ComponentRegistry.h"

#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"

namespace engine {

using nlohmann::json;

void SceneLinker::Defer(Node* from, std::string path, std::function<void(Node*)> assign) {
    pending.push_back({from, std::move(path), std::move(assign)});
}

void SceneLinker::Resolve(Scene& scene) {
    for (auto& p : pending) {
        Node* target = nullptr;
        // "./Arm/Hand" is looked up as "Arm/Hand" from the referring node; other paths start at
        // the scene.
        if (p.path.rfind("./", 0) == 0) {
            target = p.from ? p.from->Find(p.path.substr(2)) : nullptr;
        } else {
            target = scene.Find(p.path);
            if (!target) {
                // When the full path fails, the last part alone is searched for: "Root/Arm/Hand"
                // falls back to "Hand".
                const auto slash = p.path.rfind('/');
                target = scene.FindAnywhere(slash == std::string::npos ? p.path : p.path.substr(slash + 1));
            }
        }
        if (!target) errors.push_back("no node \"" + p.path + "\" for a reference of \"" + (p.from ? p.from->name : "") + "\"");
        // Called with null too when nothing was found, so the callbacks must accept a null node.
        p.assign(target);
    }
    // Emptied so that a second Resolve does not run old callbacks; errors are kept.
    pending.clear();
}

namespace detail {

// Integers count as flags, so 2 is true and 0 is false, but a fractional number such as 1.0 is
// refused.
bool Assign(bool& out, const json& j) {
    if (j.is_boolean()) out = j.get<bool>();
    else if (j.is_number_integer()) out = j.get<int>() != 0;
    else return false;
    return true;
}
bool Assign(int& out, const json& j) {
    if (!j.is_number()) return false;
    // Fractions are cut towards zero: 2.9 becomes 2 and -2.9 becomes -2.
    out = j.is_number_integer() ? j.get<int>() : static_cast<int>(j.get<double>());
    return true;
}
bool Assign(float& out, const json& j) {
    if (!j.is_number()) return false;
    out = j.get<float>();
    return true;
}
bool Assign(double& out, const json& j) {
    if (!j.is_number()) return false;
    out = j.get<double>();
    return true;
}
bool Assign(std::string& out, const json& j) {
    if (!j.is_string()) return false;
    out = j.get<std::string>();
    return true;
}

namespace {
template <int N> bool AssignVec(glm::vec<N, float>& out, const json& j) {
    if (!j.is_array() || j.size() != static_cast<std::size_t>(N)) return false;
    // Filled in a local first, so a bad element halfway leaves out unchanged.
    glm::vec<N, float> v;
    for (int i = 0; i < N; ++i) {
        if (!j[i].is_number()) return false;
        v[i] = j[i].get<float>();
    }
    out = v;
    return true;
}
int Hex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
} // namespace

bool Assign(glm::vec2& out, const json& j) { return AssignVec<2>(out, j); }
bool Assign(glm::vec3& out, const json& j) { return AssignVec<3>(out, j); }
bool Assign(glm::vec4& out, const json& j) {
    // Three numbers are enough; the fourth component becomes 1, which is opaque for a colour.
    if (j.is_array() && j.size() == 3) {
        glm::vec3 v;
        if (!AssignVec<3>(v, j)) return false;
        out = glm::vec4(v, 1.0f);
        return true;
    }
    if (j.is_string()) {   // "#RRGGBB" or "#RRGGBBAA"
        const std::string s = j.get<std::string>();
        if (s.size() != 7 && s.size() != 9) return false;
        if (s[0] != '#') return false;
        // The fourth value stays 1 for the short form, since the loop then runs only three times;
        // the long form overwrites it.
        float c[4] = {1, 1, 1, 1};
        for (std::size_t i = 0; i * 2 + 1 < s.size(); ++i) {
            const int hi = Hex(s[1 + i * 2]), lo = Hex(s[2 + i * 2]);
            if (hi < 0 || lo < 0) return false;
            // "80" is 8 * 16 + 0 = 128, giving about 0.502.
            c[i] = static_cast<float>(hi * 16 + lo) / 255.0f;
        }
        out = glm::vec4(c[0], c[1], c[2], c[3]);
        return true;
    }
    return AssignVec<4>(out, j);
}
bool Assign(glm::quat& out, const json& j) {
    if (j.is_object()) {
        if (!j.contains("x") || !j.contains("y") || !j.contains("z") || !j.contains("w")) return false;
        // The glm constructor takes w first, unlike the usual x, y, z, w order. Normalising lets
        // hand-written values be slightly off unit length.
        out = glm::normalize(glm::quat(j["w"].get<float>(), j["x"].get<float>(), j["y"].get<float>(), j["z"].get<float>()));
        return true;
    }
    glm::vec3 e;
    if (!AssignVec<3>(e, j)) return false;
    const glm::vec3 r = glm::radians(e);
    // Three numbers are angles in degrees. The rightmost factor acts first, so the turn is about
    // z, then x, then y; another order gives other orientations.
    out = glm::angleAxis(r.y, glm::vec3(0, 1, 0)) * glm::angleAxis(r.x, glm::vec3(1, 0, 0)) *
          glm::angleAxis(r.z, glm::vec3(0, 0, 1));
    return true;
}
bool Assign(AnimationCurve& out, const json& j) {
    // [[t, v], ...] or [[t, v, in, out], ...]; keys without tangents get the
    // slope between their neighbours.
    const json& keys = j.is_object() && j.contains("keys") ? j["keys"] : j;
    if (!keys.is_array()) return false;
    std::vector<Keyframe> k;
    std::vector<bool> hasTangents;
    for (const auto& e : keys) {
        if (!e.is_array() || (e.size() != 2 && e.size() != 4)) return false;
        for (const auto& x : e)
            if (!x.is_number()) return false;
        Keyframe f{e[0].get<float>(), e[1].get<float>(), 0.0f, 0.0f};
        if (e.size() == 4) {
            f.inTangent = e[2].get<float>();
            f.outTangent = e[3].get<float>();
        }
        k.push_back(f);
        hasTangents.push_back(e.size() == 4);
    }
    // Needs a second pass because a key's slope depends on the key after it. An end key stands in
    // for its missing neighbour: for (0, 0), (1, 2), (3, 3) the slopes are 2, 1 and 0.5. A lone
    // key keeps 0.
    for (std::size_t i = 0; i < k.size(); ++i) {
        if (hasTangents[i] || k.size() < 2) continue;
        const Keyframe& a = k[i == 0 ? 0 : i - 1];
        const Keyframe& b = k[i + 1 < k.size() ? i + 1 : i];
        const float dt = b.time - a.time;
        k[i].inTangent = k[i].outTangent = dt > 0 ? (b.value - a.value) / dt : 0.0f;
    }
    out = AnimationCurve(std::move(k));
    return true;
}

} // namespace detail

// The map is built on first use, so registration works however early it happens.
std::map<std::string, ComponentRegistry::TypeInfo>& ComponentRegistry::Types() {
    static std::map<std::string, TypeInfo> types;
    return types;
}

const ComponentRegistry::TypeInfo* ComponentRegistry::Find(const std::string& name) {
    auto& t = Types();
    auto it = t.find(name);
    // Map entries do not move when others are added, so the pointer stays valid as more types are
    // registered.
    return it == t.end() ? nullptr : &it->second;
}

std::unique_ptr<Component> ComponentRegistry::Create(const std::string& name) {
    const TypeInfo* t = Find(name);
    return t ? t->create() : nullptr;
}

void ComponentRegistry::ArgumentMismatch(const std::string& method) {
    Log::Error("event: the argument does not fit method " + method + "; call skipped");
}

bool ComponentRegistry::InvokeMethod(Node* target, const std::string& type, const std::string& method,
                                     const MethodArgument& arg) {
    const TypeInfo* t = Find(type);
    if (!t) {
        Log::Error("event: unknown component type " + type);
        return false;
    }
    auto m = t->methods.find(method);
    if (m == t->methods.end()) {
        Log::Error("event: " + type + " has no method " + method);
        return false;
    }
    if (!target) {
        Log::Error("event: no target node for " + type + "." + method);
        return false;
    }
    // Only the first live component of the type gets the call. Returning straight after it also
    // means the loop does not touch the list again if the method changed it.
    for (auto& c : target->Components()) {
        if (c->destroyed || !t->isType(*c)) continue;
        m->second(*c, arg);
        return true;
    }
    Log::Error("event: node " + target->name + " has no " + type + " for " + method);
    return false;
}

bool ComponentRegistry::SetEventCalls(std::vector<EventCall>& calls, const json& j, Node* owner, SceneLinker& linker) {
    if (!j.is_array()) return false;
    // Built aside, so a malformed entry leaves the existing calls as they were.
    std::vector<EventCall> out(j.size());
    for (std::size_t i = 0; i < j.size(); ++i) {
        const json& e = j[i];
        if (!e.is_object() || !e.contains("target") || !e["target"].is_string() || !e.contains("component") ||
            !e["component"].is_string() || !e.contains("method") || !e["method"].is_string())
            return false;
        out[i].targetPath = e["target"].get<std::string>();
        out[i].component = e["component"].get<std::string>();
        out[i].method = e["method"].get<std::string>();
        if (e.contains("argument")) out[i].argument = e["argument"];
        if (e.contains("node")) {
            if (!e["node"].is_string()) return false;
            out[i].hasArgumentNode = true;
        }
    }
    calls = std::move(out);
    // The list lives in its component, so its address is stable; a later
    // setting of the same field replaces the entries, which the checks of
    // index and path keep these assignments away from.
    std::vector<EventCall>* list = &calls;
    // Runs after the move into calls, because the callbacks must point at the final list and not
    // at the local one.
    for (std::size_t i = 0; i < calls.size(); ++i) {
        const std::string path = calls[i].targetPath;
        linker.Defer(owner, path, [list, i, path](Node* n) {
            if (i < list->size() && (*list)[i].targetPath == path) (*list)[i].target = n;
        });
        // The argument node has a path of its own, yet its callback also compares targetPath,
        // since that is what identifies the entry.
        if (calls[i].hasArgumentNode)
            linker.Defer(owner, j[i]["node"].get<std::string>(), [list, i, path](Node* n) {
                if (i < list->size() && (*list)[i].targetPath == path) (*list)[i].argumentNode = n;
            });
    }
    return true;
}

namespace detail {
void InvokeEventCall(const EventCall& call, const json& dynamic) {
    // An argument stored in the scene wins over the value the event supplies; a JSON null there
    // counts as no argument.
    const json& value = call.argument.is_null() ? dynamic : call.argument;
    ComponentRegistry::InvokeMethod(call.target, call.component, call.method, MethodArgument{value, call.argumentNode});
}
} // namespace detail

bool ComponentRegistry::SetField(const std::string& type, Component& c, const std::string& field, const json& value,
                                 Node* owner, SceneLinker& linker) {
    // An unknown type, an unknown field and an unsuitable value all give false, and nothing is
    // logged here, so reporting is left to the caller.
    const TypeInfo* t = Find(type);
    if (!t) return false;
    auto it = t->fields.find(field);
    if (it == t->fields.end()) return false;
    return it->second(c, value, owner, linker);
}

} // namespace engine
