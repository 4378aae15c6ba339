#pragma once
// AckOnStateEnter: acknowledges when its state is entered.
#include "toolbox/presentation/AckOnStateEvent.h"

namespace ostrane::toolbox::animation {

class AckOnStateEnter : public AckOnStateEvent {
public:
    void OnStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo&) override { SendAck(animator); }
};

} // namespace ostrane::toolbox::animation
