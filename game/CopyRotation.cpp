/*
 * Copies the target's rotation every frame onto the node stored in Awake.
 */
#include "game/CopyRotation.h"

#include "engine/core/Node.h"

void CopyRotation::Awake() { transformLink = node; }

void CopyRotation::Update() {
    if (target && transformLink) transformLink->SetRotation(target->GetRotation());
}
