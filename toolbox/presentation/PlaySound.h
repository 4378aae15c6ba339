#pragma once
// ---------------------------------------------------------------------------
// PlaySound: a state behaviour that plays a clip on the DummyAudioSource of
// the state machine's node when its state is entered (OnEnter) or left
// (OnExit). Controller form: { "type": "PlaySound", "clip": "Sounds/Click",
// "volume": 1, "stateEvent": 0 }.
// ---------------------------------------------------------------------------
#include <memory>
#include <string>

#include "engine/anim/StateMachineBehaviour.h"

namespace engine {
class AudioClip;
}

namespace ostrane::toolbox::animation {

class PlaySound : public engine::StateMachineBehaviour {
public:
    enum class StateEvent : int { OnEnter = 0, OnExit = 1 };
    StateEvent stateEvent = StateEvent::OnEnter;
    std::shared_ptr<engine::AudioClip> audioClip;
    float volume = 1.0f;

    void PlayAudio(engine::Animator& animator);
    void OnStateEnter(engine::Animator& a, const engine::AnimatorStateInfo&) override {
        if (stateEvent == StateEvent::OnEnter) PlayAudio(a);
    }
    void OnStateExit(engine::Animator& a, const engine::AnimatorStateInfo&) override {
        if (stateEvent == StateEvent::OnExit) PlayAudio(a);
    }
    static std::unique_ptr<engine::StateMachineBehaviour> FromJson(const nlohmann::json& j);
};

} // namespace ostrane::toolbox::animation
