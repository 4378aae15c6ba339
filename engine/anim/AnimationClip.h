#pragma once
// ---------------------------------------------------------------------------
// AnimationClip: curves over time, each driving one property of the
// animated node. Built-in properties: "scale" (uniform), "scale.x/y/z",
// "position.x/y/z" (local). Other layers add theirs with RegisterProperty
// (engine/ui adds "alpha", the opacity of the node's CanvasGroup).
//
// JSON: { "length": 0.25, "loop": false,
//         "curves": { "alpha": [[0, 0], [0.25, 1]], "scale": [[0, 0.9], [0.25, 1]] } }
// Without "length" the clip lasts until its last key.
// ---------------------------------------------------------------------------
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/AnimationCurve.h"

namespace engine {

class Node;

class AnimationClip {
public:
    using Setter = std::function<void(Node& node, float value)>;

    float length = 0.0f;   // seconds of one play
    bool loop = false;
    std::vector<std::pair<std::string, AnimationCurve>> curves;   // property, curve

    // Writes every curve's value at `seconds` into node.
    void Sample(Node& node, float seconds) const;

    // False (and errors filled) when the JSON is not a clip.
    static bool FromJson(const nlohmann::json& j, AnimationClip& out, std::vector<std::string>& errors);

    static void RegisterProperty(const std::string& name, Setter setter);
    static bool HasProperty(const std::string& name);

private:
    static std::map<std::string, Setter>& Properties();
};

} // namespace engine
