#pragma once
// ---------------------------------------------------------------------------
// AckOnStateCompletion: acknowledges once per entry of its state, when the
// first full play ends (normalised time 1), also for a looping state.
// ---------------------------------------------------------------------------
#include "toolbox/presentation/AckOnStateEvent.h"

namespace ostrane::toolbox::animation {

class AckOnStateCompletion : public AckOnStateEvent {
public:
    bool notified = false;
    void OnStateEnter(engine::Animator&, const engine::AnimatorStateInfo&) override { notified = false; }
    void OnStateUpdate(engine::Animator& animator, const engine::AnimatorStateInfo& state) override {
        if (notified || state.normalizedTime < 1.0f) return;
        notified = true;
        SendAck(animator);
    }
};

} // namespace ostrane::toolbox::animation
