#pragma once
// AttachToCamera: an AttachToObject whose target is a camera: cameraTransform
// when set and active, else the main camera's node, else any camera's node
// (remembered in cameraTransform).
#include "toolbox/presentation/AttachToObject.h"

namespace ostrane::toolbox {

class AttachToCamera : public AttachToObject {
public:
    engine::Node* cameraTransform = nullptr;

    engine::Node* target() override;
    void target(engine::Node* value) override { AttachToObject::target(value); }

    // The node of the main camera, else of any camera; nullptr without one.
    static engine::Node* FindCameraNode();
};

} // namespace ostrane::toolbox
