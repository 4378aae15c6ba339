/*
 * Delivers a state's acknowledgement by searching the components of the animator's node in order.
 */
#include "toolbox/presentation/AckOnStateEvent.h"

#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "toolbox/presentation/IAckable.h"

namespace ostrane::toolbox::animation {

void AckOnStateEvent::SendAck(engine::Animator& animator) {
    if (animator.node)
        for (auto& c : animator.node->Components())
            if (auto* a = dynamic_cast<IAckable*>(c.get()); a && !c->destroyed) {
                a->Ack();
                return;
            }
    // Reached when the animator has no node, or when no component that is not destroyed implements
    // IAckable.
    engine::Log::Warning("Ack doesn't have a receiver!");
}

} // namespace ostrane::toolbox::animation
