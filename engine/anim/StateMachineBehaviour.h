#pragma once
// ---------------------------------------------------------------------------
// StateMachineBehaviour: code attached to a state of an animation state
// machine. The Animator calls OnStateEnter when the state is entered,
// OnStateUpdate every frame it runs (after its clip was applied, before the
// transitions are tested, so a state that ends this frame still sees its
// normalised time reach 1), and OnStateExit when it is left. Each Animator
// has its own instances.
//
// Behaviour types register a factory by name, so controller files can name
// them: { "type": "PlaySound", "clip": "Sounds/Click", "volume": 0.5 }; the
// factory reads its own keys from that object.
// ---------------------------------------------------------------------------
#include <functional>
#include <map>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

namespace engine {

class Animator;

struct AnimatorStateInfo {
    std::string name;
    float normalizedTime = 0.0f;   // 0 at the start, 1 at the end of one play; grows on while looping or holding
    float length = 0.0f;           // seconds of one play
    bool loop = false;
};

class StateMachineBehaviour {
public:
    virtual ~StateMachineBehaviour() = default;
    virtual void OnStateEnter(Animator& /*animator*/, const AnimatorStateInfo& /*state*/) {}
    virtual void OnStateUpdate(Animator& /*animator*/, const AnimatorStateInfo& /*state*/) {}
    virtual void OnStateExit(Animator& /*animator*/, const AnimatorStateInfo& /*state*/) {}

    using Factory = std::function<std::unique_ptr<StateMachineBehaviour>(const nlohmann::json& settings)>;
    static void Register(const std::string& type, Factory factory);
    // nullptr for an unknown type.
    static std::unique_ptr<StateMachineBehaviour> Create(const std::string& type, const nlohmann::json& settings);

private:
    static std::map<std::string, Factory>& Factories();
};

} // namespace engine
