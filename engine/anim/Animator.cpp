/*
 * Runs a state machine described by a controller. Each frame Advance moves the state's clock,
 * writes its clip into the node, informs the behaviours and takes at most one transition.
 * Parameters of every type live as floats in values, at the index they have in the controller.
 * Bind rebuilds these tables when the controller changes; the parameter calls, Play and Advance go
 * through it first. Play and the transitions share Exit and Enter.
 */
#include "engine/anim/Animator.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Time.h"

namespace engine {

using PT = AnimatorController::ParameterType;
using CM = AnimatorController::ConditionMode;

// A controller already set from code wins over the path.
void Animator::Awake() {
    if (!controller && !controllerPath.empty()) controller = AnimatorController::Load(controllerPath);
    Bind();
}

// Comparing pointers makes the repeated calls cheap. A new controller drops the old state without
// calling OnStateExit, and current stays -1 until Play or the next Advance enters a state.
void Animator::Bind() {
    if (bound == controller) return;
    bound = controller;
    values.clear();
    behaviours.clear();
    current = -1;
    stateTime = 0.0f;
    if (!controller) return;
    for (const auto& p : controller->parameters) values.push_back(p.defaultValue);
    // One slot for each state, even without behaviours, so indexing by a valid state number is
    // always within range.
    behaviours.resize(controller->states.size());
    for (std::size_t i = 0; i < controller->states.size(); ++i)
        for (const auto& b : controller->states[i].behaviours) {
            const std::string type = b.value("type", "");
            if (auto made = StateMachineBehaviour::Create(type, b)) behaviours[i].push_back(std::move(made));
            else Log::Error("Animator: unknown state behaviour \"" + type + "\" in state " + controller->states[i].name);
        }
}

// Searches by name and gives -1 for an unknown one, which callers must test before indexing
// values. The warned set limits the warning to once per name, since this can run every frame.
int Animator::ParameterIndex(const std::string& name) const {
    // The tables follow the controller lazily, also for a read before the first frame.
    const_cast<Animator*>(this)->Bind();
    if (bound)
        for (std::size_t i = 0; i < bound->parameters.size(); ++i)
            if (bound->parameters[i].name == name) return static_cast<int>(i);
    if (warned.insert(name).second)
        Log::Warning("Animator on " + (node ? node->name : std::string("?")) + ": no parameter " + name);
    return -1;
}

void Animator::SetBool(const std::string& name, bool v) {
    Bind();
    if (int i = ParameterIndex(name); i >= 0) values[static_cast<std::size_t>(i)] = v ? 1.0f : 0.0f;
}
bool Animator::GetBool(const std::string& name) const {
    const int i = ParameterIndex(name);
    return i >= 0 && values[static_cast<std::size_t>(i)] != 0.0f;
}
// A trigger is stored like a bool. It stays set until a transition that tests it is taken, or
// until ResetTrigger.
void Animator::SetTrigger(const std::string& name) { SetBool(name, true); }
void Animator::ResetTrigger(const std::string& name) { SetBool(name, false); }
void Animator::SetFloat(const std::string& name, float v) {
    Bind();
    if (int i = ParameterIndex(name); i >= 0) values[static_cast<std::size_t>(i)] = v;
}
float Animator::GetFloat(const std::string& name) const {
    const int i = ParameterIndex(name);
    return i >= 0 ? values[static_cast<std::size_t>(i)] : 0.0f;
}
void Animator::SetInteger(const std::string& name, int v) { SetFloat(name, static_cast<float>(v)); }
// Integers are kept as floats, so they are exact only up to 16777216 in size; rounding suits
// values that SetFloat wrote.
int Animator::GetInteger(const std::string& name) const { return static_cast<int>(std::lround(GetFloat(name))); }

// Before any state is entered this returns a default info. normalizedTime is not wrapped for
// loops: 5 s into a looping state of 2 s it is 2.5.
AnimatorStateInfo Animator::GetCurrentStateInfo() const {
    AnimatorStateInfo info;
    if (!bound || current < 0) return info;
    const auto& s = bound->states[static_cast<std::size_t>(current)];
    info.name = s.name;
    info.length = s.length;
    info.loop = s.loop;
    // A state of no length has played through at once.
    info.normalizedTime = s.length > 0.0f ? stateTime / s.length : 1.0f;
    return info;
}

bool Animator::IsInState(const std::string& name) const { return bound && current >= 0 && GetCurrentStateInfo().name == name; }

// The pointers still belong to the animator, and binding another controller makes them invalid.
const std::vector<StateMachineBehaviour*> Animator::Behaviours(const std::string& state) const {
    std::vector<StateMachineBehaviour*> out;
    if (!bound) return out;
    const int i = bound->StateIndex(state);
    if (i < 0) return out;
    for (auto& b : behaviours[static_cast<std::size_t>(i)]) out.push_back(b.get());
    return out;
}

void Animator::ApplyClip() {
    const auto& s = bound->states[static_cast<std::size_t>(current)];
    if (!s.clip || !node) return;
    float t = stateTime;
    // The state's loop flag decides, not the clip's own: with a clip of 0.25 s, a state time of
    // 0.6 samples at 0.1 when looping and at 0.25 otherwise. A length of zero is left out because
    // fmod by zero gives NaN.
    if (s.clip->length > 0.0f) t = s.loop ? std::fmod(stateTime, s.clip->length) : std::min(stateTime, s.clip->length);
    s.clip->Sample(*node, t);
}

// The clip is sampled at time 0 before the behaviours are told, so the node already has the first
// pose of the new state when they run.
void Animator::Enter(int state) {
    current = state;
    stateTime = 0.0f;
    ApplyClip();
    const AnimatorStateInfo info = GetCurrentStateInfo();
    for (auto& b : behaviours[static_cast<std::size_t>(current)]) b->OnStateEnter(*this, info);
}

// Leaves current as it is, so it needs a valid state and must be followed by Enter.
void Animator::Exit() {
    const AnimatorStateInfo info = GetCurrentStateInfo();
    for (auto& b : behaviours[static_cast<std::size_t>(current)]) b->OnStateExit(*this, info);
}

// Playing the current state restarts it, with its exit and enter calls. An unknown name leaves the
// running state alone.
void Animator::Play(const std::string& state) {
    Bind();
    if (!bound) return;
    const int i = bound->StateIndex(state);
    if (i < 0) {
        Log::Warning("Animator: no state " + state);
        return;
    }
    if (current >= 0) Exit();
    Enter(i);
}

// All conditions must hold, so a transition with none depends on its exit time alone, or passes at
// once without one. An unknown parameter blocks it. Greater and Less are strict: a value equal to
// the threshold meets neither.
bool Animator::Holds(const AnimatorController::Transition& t, float normalized) const {
    if (t.hasExitTime && normalized < t.exitTime) return false;
    for (const auto& c : t.conditions) {
        const int i = ParameterIndex(c.parameter);
        if (i < 0) return false;
        const float v = values[static_cast<std::size_t>(i)];
        switch (c.mode) {
        case CM::If: if (v == 0.0f) return false; break;
        case CM::IfNot: if (v != 0.0f) return false; break;
        case CM::Greater: if (!(v > c.threshold)) return false; break;
        case CM::Less: if (!(v < c.threshold)) return false; break;
        }
    }
    return true;
}

// Clears only triggers; other parameters keep their value. It runs once a transition has been
// chosen, so a trigger tested in vain waits for a later frame.
void Animator::Consume(const AnimatorController::Transition& t) {
    for (const auto& c : t.conditions) {
        const int i = ParameterIndex(c.parameter);
        if (i >= 0 && bound->parameters[static_cast<std::size_t>(i)].type == PT::Trigger)
            values[static_cast<std::size_t>(i)] = 0.0f;
    }
}

// The first call enters the default state at time 0 and does not add dt, yet it still tests the
// transitions in that same frame.
void Animator::Advance(float dt) {
    Bind();
    if (!bound) return;
    if (current < 0) {
        Enter(bound->defaultState);
    } else {
        // The two speeds multiply: a dt of 0.02 with animator speed 2 and state speed 0.5 advances
        // the state by 0.02 s.
        stateTime += dt * speed * bound->states[static_cast<std::size_t>(current)].speed;
        ApplyClip();
    }
    const AnimatorStateInfo info = GetCurrentStateInfo();
    for (auto& b : behaviours[static_cast<std::size_t>(current)]) b->OnStateUpdate(*this, info);
    // A behaviour may have switched state itself (Play): test the state now current.
    const float normalized = GetCurrentStateInfo().normalizedTime;
    // Any-state transitions come first and so take precedence over the state's own; within a list
    // the first that holds wins.
    const std::vector<AnimatorController::Transition>* lists[] = {
        &bound->anyState, &bound->states[static_cast<std::size_t>(current)].transitions};
    for (const auto* list : lists)
        for (const auto& t : *list) {
            if (list == &bound->anyState && t.to == current) continue;   // any-state does not re-enter itself
            if (!Holds(t, normalized)) continue;
            Consume(t);
            Exit();
            Enter(t.to);
            // One transition per frame: Enter has changed current, so the lists gathered above
            // belong to the state just left. A chain of states takes a frame for each step.
            return;
        }
}

// With unscaledTime set, the animation keeps its pace when game time is slowed or stopped.
void Animator::Update() { Advance(unscaledTime ? Time::unscaledDeltaTime : Time::deltaTime); }

} // namespace engine
