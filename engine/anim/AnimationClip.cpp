/*
 * Turns JSON into named curves and writes their values into a node through one table of setters
 * shared by all clips. FromJson keeps a curve whose property is unknown, and Sample looks the
 * names up at every call, so a property registered after loading still takes effect.
 */
#include "engine/anim/AnimationClip.h"

#include <algorithm>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Node.h"

namespace engine {

// Built on first use, so a property can be registered even during static initialization, whatever
// the order of the source files.
std::map<std::string, AnimationClip::Setter>& AnimationClip::Properties() {
    static std::map<std::string, Setter> p = {
        {"scale", [](Node& n, float v) { n.localScale = glm::vec3(v); }},
        {"scale.x", [](Node& n, float v) { n.localScale.x = v; }},
        {"scale.y", [](Node& n, float v) { n.localScale.y = v; }},
        {"scale.z", [](Node& n, float v) { n.localScale.z = v; }},
        {"position.x", [](Node& n, float v) { n.localPosition.x = v; }},
        {"position.y", [](Node& n, float v) { n.localPosition.y = v; }},
        {"position.z", [](Node& n, float v) { n.localPosition.z = v; }},
    };
    return p;
}

// Registering a name again replaces its setter, built-in ones included.
void AnimationClip::RegisterProperty(const std::string& name, Setter setter) { Properties()[name] = std::move(setter); }

bool AnimationClip::HasProperty(const std::string& name) { return Properties().count(name) != 0; }

// Curves are applied in list order, so a later one wins where two touch the same value: "scale"
// followed by "scale.x" leaves x to the second.
void AnimationClip::Sample(Node& node, float seconds) const {
    auto& props = Properties();
    for (const auto& [name, curve] : curves) {
        auto it = props.find(name);
        if (it != props.end()) it->second(node, curve.Evaluate(seconds));
    }
}

// out is written only on success. True can still come with errors, since a malformed curve is
// reported and left out while the rest of the clip loads.
bool AnimationClip::FromJson(const nlohmann::json& j, AnimationClip& out, std::vector<std::string>& errors) {
    if (!j.is_object()) {
        errors.push_back("a clip is not an object");
        return false;
    }
    AnimationClip c;
    if (j.contains("loop") && j["loop"].is_boolean()) c.loop = j["loop"].get<bool>();
    float lastKey = 0.0f;
    if (j.contains("curves")) {
        if (!j["curves"].is_object()) {
            errors.push_back("clip curves are not an object");
            return false;
        }
        for (const auto& [name, keys] : j["curves"].items()) {
            AnimationCurve curve;
            if (!detail::Assign(curve, keys)) {
                errors.push_back("clip curve " + name + " is not a list of keys");
                continue;
            }
            if (!HasProperty(name)) errors.push_back("clip curve of unknown property " + name + " is ignored");
            if (curve.Length() > 0) lastKey = std::max(lastKey, curve.Keys().back().time);
            c.curves.emplace_back(name, std::move(curve));
        }
    }
    c.length = lastKey;
    // A given length wins over the last key even when it is shorter.
    if (j.contains("length") && j["length"].is_number()) c.length = j["length"].get<float>();
    out = std::move(c);
    return true;
}

} // namespace engine
