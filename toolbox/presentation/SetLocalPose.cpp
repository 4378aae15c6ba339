/*
 * Copies a local position, rotation and scale between this component's fields and target, in
 * either direction; without a target it logs an error and changes nothing.
 */
#include "toolbox/presentation/SetLocalPose.h"

#include "engine/core/Log.h"
#include "engine/core/Node.h"

namespace ostrane::toolbox {

void SetLocalPose::Set() {
    if (!target) {
        engine::Log::Error("You must declare a target.");
        return;
    }
    target->localPosition = localPosition;
    target->localRotation = localRotation;
    target->localScale = localScale;
}

// A later Set() puts target back into the pose read here.
void SetLocalPose::LoadActualPose() {
    if (!target) {
        engine::Log::Error("You must declare a target.");
        return;
    }
    localPosition = target->localPosition;
    localRotation = target->localRotation;
    localScale = target->localScale;
}

} // namespace ostrane::toolbox
