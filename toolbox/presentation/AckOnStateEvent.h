#pragma once
// ---------------------------------------------------------------------------
// AckOnStateEvent: the base of the state behaviours that acknowledge a
// state's events to the IAckable of the state machine's node (the first
// one found); without one, the warning "Ack doesn't have a receiver!".
// ---------------------------------------------------------------------------
#include "engine/anim/StateMachineBehaviour.h"

namespace ostrane::toolbox::animation {

class AckOnStateEvent : public engine::StateMachineBehaviour {
protected:
    void SendAck(engine::Animator& animator);
};

} // namespace ostrane::toolbox::animation
