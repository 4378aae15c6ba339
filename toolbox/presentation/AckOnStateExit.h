#pragma once
// AckOnStateExit: acknowledges when its state is left.
#include "toolbox/presentation/AckOnStateEvent.h"

namespace ostrane::toolbox::animation {

class AckOnStateExit : public AckOnStateEvent {
public:
    void OnStateExit(engine::Animator& animator, const engine::AnimatorStateInfo&) override { SendAck(animator); }
};

} // namespace ostrane::toolbox::animation
