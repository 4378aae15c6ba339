#pragma once
// ---------------------------------------------------------------------------
// AnimatorController: the description of an animation state machine, shared
// by the Animators that use it; read from content (a resource path such as
// "Animators/Panel" names content/Animators/Panel.json).
//
// { "parameters": [ { "name": "IsOpen", "type": "bool", "default": false },
//                   { "name": "Hit", "type": "trigger" }, { "name": "Speed", "type": "float" } ],
//   "defaultState": "Closed",
//   "states": [
//     { "name": "Closed", "length": 0 },                          a timed state (seconds)
//     { "name": "Open", "clip": { CLIP }, "speed": 1,             a clip state (AnimationClip JSON)
//       "behaviours": [ { "type": "AckOnStateCompletion" } ],
//       "transitions": [ { "to": "Close", "conditions": [ { "parameter": "IsOpen", "mode": "ifNot" } ] } ] } ],
//   "anyState": [ TRANSITION, ... ] }
// A transition: "to", "conditions" (all must hold), "hasExitTime" with
// "exitTime" (normalised time the state must have reached, default 1).
// Condition modes: "if" / "ifNot" (bool or trigger), "greater" / "less"
// (float, with "threshold"). Transitions are instant and tested in order,
// the state's own after those of "anyState"; a trigger is used up by the
// transition that fires on it.
// ---------------------------------------------------------------------------
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/anim/AnimationClip.h"

namespace engine {

class AnimatorController {
public:
    enum class ParameterType : int { Float = 1, Int = 3, Bool = 4, Trigger = 9 };
    enum class ConditionMode : int { If = 1, IfNot = 2, Greater = 3, Less = 4 };

    struct Parameter {
        std::string name;
        ParameterType type = ParameterType::Bool;
        float defaultValue = 0.0f;
    };
    struct Condition {
        std::string parameter;
        ConditionMode mode = ConditionMode::If;
        float threshold = 0.0f;
    };
    struct Transition {
        int to = -1;   // state index
        std::vector<Condition> conditions;
        bool hasExitTime = false;
        float exitTime = 1.0f;
    };
    struct State {
        std::string name;
        std::optional<AnimationClip> clip;
        float length = 0.0f;   // seconds of one play (a clip's length for clip states)
        bool loop = false;
        float speed = 1.0f;
        std::vector<Transition> transitions;
        std::vector<nlohmann::json> behaviours;   // created per Animator
    };

    std::vector<Parameter> parameters;
    std::vector<State> states;
    std::vector<Transition> anyState;
    int defaultState = 0;

    int StateIndex(const std::string& name) const;
    const Parameter* FindParameter(const std::string& name) const;

    // nullptr (problems in errors) when the JSON is not a controller.
    static std::shared_ptr<AnimatorController> FromJson(const nlohmann::json& j, std::vector<std::string>& errors);
    // content/<path>.json, cached by path; nullptr (logged) when missing or bad.
    static std::shared_ptr<AnimatorController> Load(const std::string& resourcePath);
};

} // namespace engine
