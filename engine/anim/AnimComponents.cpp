/*
 * Exposes Animator to scene files by name; "controller" fills in only the path, from which Awake
 * later loads the controller itself.
 */
#include "engine/anim/AnimComponents.h"

#include "engine/anim/Animator.h"
#include "engine/core/ComponentRegistry.h"

namespace engine {

void RegisterAnimComponents() {
    ComponentRegistry::Type<Animator>("Animator")
        .Field("controller", &Animator::controllerPath)
        .Field("unscaledTime", &Animator::unscaledTime)
        .Field("speed", &Animator::speed)
        .Method("SetTrigger", &Animator::SetTrigger)
        .Method("Play", &Animator::Play);
}

} // namespace engine
