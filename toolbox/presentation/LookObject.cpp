/*
 * Recomputes the rotation from the vector between the two positions; without a target the node
 * keeps its rotation.
 */
#include "toolbox/presentation/LookObject.h"

#include "engine/core/Node.h"
#include "toolbox/presentation/TransformPose.h"

namespace ostrane::toolbox::camerasystem {

void LookObject::Update() {
    if (target) node->SetRotation(TransformPose::LookRotation(target->GetPosition() - node->GetPosition()));
}

} // namespace ostrane::toolbox::camerasystem
