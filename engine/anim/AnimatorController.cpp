/*
 * Builds an AnimatorController from JSON, turning the state names in transitions into indices.
 * Load reads and parses the text, hands it to FromJson, logs the problems collected there and
 * caches the result by path. FromJson works in a fixed order, parameters, then states, then
 * transitions, because a transition is checked against both earlier lists. An unknown parameter
 * type, target state or condition costs just the parameter or transition it belongs to, so a
 * controller can come back together with errors.
 */
#include "engine/anim/AnimatorController.h"

#include <map>

#include "engine/core/Log.h"
#include "engine/core/Resources.h"

namespace engine {

using nlohmann::json;

// Linear search; the result is an index into states, and -1 tells FromJson to keep the first state
// as the default.
int AnimatorController::StateIndex(const std::string& name) const {
    for (std::size_t i = 0; i < states.size(); ++i)
        if (states[i].name == name) return static_cast<int>(i);
    return -1;
}

// The pointer refers into the parameters vector, so it is good only until that vector changes.
const AnimatorController::Parameter* AnimatorController::FindParameter(const std::string& name) const {
    for (const auto& p : parameters)
        if (p.name == name) return &p;
    return nullptr;
}

namespace {

bool ReadTransitions(const json& j, const std::vector<std::pair<std::string, const json*>>& stateNames,
                     std::vector<AnimatorController::Transition>& out, std::vector<std::string>& errors,
                     const AnimatorController& c) {
    if (!j.is_array()) {
        errors.push_back("transitions are not a list");
        return false;
    }
    for (const auto& t : j) {
        AnimatorController::Transition tr;
        const std::string to = t.value("to", "");
        for (std::size_t i = 0; i < stateNames.size(); ++i)
            if (stateNames[i].first == to) tr.to = static_cast<int>(i);
        // The index is still -1 when no name matched.
        if (tr.to < 0) {
            errors.push_back("transition to unknown state \"" + to + "\" is ignored");
            continue;
        }
        tr.hasExitTime = t.value("hasExitTime", false);
        tr.exitTime = t.value("exitTime", 1.0f);
        bool ok = true;
        for (const auto& cj : t.value("conditions", json::array())) {
            AnimatorController::Condition cond;
            cond.parameter = cj.value("parameter", "");
            const std::string mode = cj.value("mode", "if");
            static const std::map<std::string, AnimatorController::ConditionMode> modes = {
                {"if", AnimatorController::ConditionMode::If},
                {"ifNot", AnimatorController::ConditionMode::IfNot},
                {"greater", AnimatorController::ConditionMode::Greater},
                {"less", AnimatorController::ConditionMode::Less}};
            auto m = modes.find(mode);
            // One bad condition drops the whole transition. Keeping it without that condition
            // would let it fire more easily than the content asks for.
            if (m == modes.end() || !c.FindParameter(cond.parameter)) {
                errors.push_back("condition on \"" + cond.parameter + "\" with mode \"" + mode + "\" is not valid");
                ok = false;
                break;
            }
            cond.mode = m->second;
            cond.threshold = cj.value("threshold", 0.0f);
            tr.conditions.push_back(cond);
        }
        if (ok) out.push_back(std::move(tr));
    }
    return true;
}

} // namespace

std::shared_ptr<AnimatorController> AnimatorController::FromJson(const json& j, std::vector<std::string>& errors) {
    // The order of these tests matters: operator[] on a const json must not be given a missing
    // key, so contains comes first. A non-empty list also guarantees that defaultState 0 is a
    // valid index.
    if (!j.is_object() || !j.contains("states") || !j["states"].is_array() || j["states"].empty()) {
        errors.push_back("a controller needs a non-empty list of states");
        return nullptr;
    }
    auto c = std::make_shared<AnimatorController>();
    for (const auto& p : j.value("parameters", json::array())) {
        Parameter par;
        par.name = p.value("name", "");
        const std::string type = p.value("type", "bool");
        if (type == "float") par.type = ParameterType::Float;
        else if (type == "int") par.type = ParameterType::Int;
        else if (type == "bool") par.type = ParameterType::Bool;
        else if (type == "trigger") par.type = ParameterType::Trigger;
        else {
            // A parameter left out here is unknown to FindParameter later, so transitions with a
            // condition on it are dropped too.
            errors.push_back("parameter " + par.name + " has unknown type " + type);
            continue;
        }
        if (p.contains("default")) {
            const json& d = p["default"];
            // Every type keeps its default as a float: true becomes 1, the number 3 becomes 3.0,
            // and a string or null becomes 0.
            par.defaultValue = d.is_boolean() ? (d.get<bool>() ? 1.0f : 0.0f) : d.is_number() ? d.get<float>() : 0.0f;
        }
        c->parameters.push_back(par);
    }
    // The pointers refer into j, which is not changed during the call, so they stay valid for both
    // passes below.
    std::vector<std::pair<std::string, const json*>> names;
    for (const auto& s : j["states"]) names.emplace_back(s.value("name", ""), &s);
    for (const auto& [name, sj] : names) {
        State st;
        st.name = name;
        st.speed = sj->value("speed", 1.0f);
        if (sj->contains("clip")) {
            AnimationClip clip;
            // A clip that cannot be read does not remove the state; it stays as a timed state,
            // which keeps indices in names and states equal.
            if (AnimationClip::FromJson((*sj)["clip"], clip, errors)) {
                st.length = clip.length;
                st.loop = clip.loop;
                st.clip = std::move(clip);
            }
        }
        // Explicit values win over the clip's own, so a clip of 2 seconds with "length": 0.5 gives
        // a state of 0.5 seconds.
        if (sj->contains("length") && (*sj)["length"].is_number()) st.length = (*sj)["length"].get<float>();
        if (sj->contains("loop") && (*sj)["loop"].is_boolean()) st.loop = (*sj)["loop"].get<bool>();
        for (const auto& b : sj->value("behaviours", json::array())) st.behaviours.push_back(b);
        c->states.push_back(std::move(st));
    }
    // Transitions need a second pass because they may lead to states that come later in the list.
    for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i].second->contains("transitions"))
            ReadTransitions((*names[i].second)["transitions"], names, c->states[i].transitions, errors, *c);
    if (j.contains("anyState")) ReadTransitions(j["anyState"], names, c->anyState, errors, *c);
    if (j.contains("defaultState")) {
        const int d = c->StateIndex(j.value("defaultState", ""));
        if (d < 0) errors.push_back("default state is not a state; the first state is used");
        else c->defaultState = d;
    }
    return c;
}

std::shared_ptr<AnimatorController> AnimatorController::Load(const std::string& resourcePath) {
    static std::map<std::string, std::shared_ptr<AnimatorController>> cache;
    if (auto it = cache.find(resourcePath); it != cache.end()) return it->second;
    const auto text = Resources::ReadText(resourcePath + ".json");
    if (!text) {
        Log::Error("AnimatorController: no controller " + resourcePath);
        return nullptr;
    }
    // With exceptions switched off, a syntax error gives a discarded value instead of a throw.
    const json j = json::parse(*text, nullptr, false);
    if (j.is_discarded()) {
        Log::Error("AnimatorController: " + resourcePath + " is not valid JSON");
        return nullptr;
    }
    std::vector<std::string> errors;
    auto c = FromJson(j, errors);
    for (const auto& e : errors) Log::Error("AnimatorController " + resourcePath + ": " + e);
    // Only successes are cached, so a failed path is read and logged again on the next call.
    // Callers with the same path share one object, and a change to it reaches them all.
    if (c) cache[resourcePath] = c;
    return c;
}

} // namespace engine
