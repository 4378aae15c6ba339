#pragma once
// ---------------------------------------------------------------------------
// Animator: runs an AnimatorController on its node. Every Update (game time,
// or real time with unscaledTime):
//   1. the current state's time advances by dt * speed; its clip, if any, is
//      applied to the node (looping clips wrap, others hold their end);
//   2. OnStateUpdate of its behaviours;
//   3. transitions are tested (anyState first, then the state's own); the
//      first that holds leaves the state (OnStateExit) and enters the next
//      (time 0, clip applied, OnStateEnter).
// The default state is entered on the first Update. Parameters are set with
// SetBool / SetTrigger / SetFloat / SetInteger (unknown names are logged
// once each and ignored).
//
// Scene fields: "controller" (resource path), "unscaledTime".
// ---------------------------------------------------------------------------
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/anim/AnimatorController.h"
#include "engine/anim/StateMachineBehaviour.h"
#include "engine/core/Component.h"

namespace engine {

class Animator : public Component {
public:
    // --- Settings -------------------------------------------------------------
    std::string controllerPath;   // loaded at Awake when no controller is set
    std::shared_ptr<AnimatorController> controller;
    bool unscaledTime = false;
    float speed = 1.0f;

    // --- Parameters ---------------------------------------------------------
    void SetBool(const std::string& name, bool value);
    bool GetBool(const std::string& name) const;
    void SetTrigger(const std::string& name);
    void ResetTrigger(const std::string& name);
    void SetFloat(const std::string& name, float value);
    float GetFloat(const std::string& name) const;
    void SetInteger(const std::string& name, int value);
    int GetInteger(const std::string& name) const;

    // --- State ----------------------------------------------------------------
    AnimatorStateInfo GetCurrentStateInfo() const;
    bool IsInState(const std::string& name) const;
    // Jumps to a state now (exit and enter behaviours run).
    void Play(const std::string& state);
    // One step of dt seconds (Update calls it with the frame time).
    void Advance(float dt);
    const std::vector<StateMachineBehaviour*> Behaviours(const std::string& state) const;

    void Awake() override;
    void Update() override;

private:
    void Bind();
    void Enter(int state);
    void Exit();
    bool Holds(const AnimatorController::Transition& t, float normalized) const;
    void Consume(const AnimatorController::Transition& t);
    void ApplyClip();
    int ParameterIndex(const std::string& name) const;

    std::shared_ptr<AnimatorController> bound;   // the controller the tables below belong to
    std::vector<float> values;                   // per parameter
    std::vector<std::vector<std::unique_ptr<StateMachineBehaviour>>> behaviours;   // per state
    int current = -1;
    float stateTime = 0.0f;   // seconds in the current state (speed applied)
    mutable std::set<std::string> warned;
};

} // namespace engine
