/*
 * Picks the camera node to follow, searching again only while the remembered node is unset or
 * inactive.
 */
#include "toolbox/presentation/AttachToCamera.h"

#include "engine/core/Node.h"
#include "engine/render/Camera.h"

namespace ostrane::toolbox {

engine::Node* AttachToCamera::FindCameraNode() {
    if (engine::Camera* main = engine::Camera::Main()) return main->node;
    for (engine::Camera* c : engine::Camera::AllCameras())
        if (c && c->node && !c->destroyed) return c->node;
    return nullptr;
}

engine::Node* AttachToCamera::target() {
    if (cameraTransform && cameraTransform->ActiveInHierarchy()) return cameraTransform;
    // When the search finds nothing, the remembered node stays, so an inactive one can still be
    // returned.
    if (engine::Node* found = FindCameraNode()) cameraTransform = found;
    return cameraTransform;
}

} // namespace ostrane::toolbox
