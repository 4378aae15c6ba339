#pragma once
// ---------------------------------------------------------------------------
// CameraPathNode: a control point of the CameraPath on its parent; with
// `alignWithSpline` it turns every frame to face along the curve there.
// ---------------------------------------------------------------------------
#include "engine/core/Component.h"

namespace ostrane::toolbox::camerasystem {

class CameraPath;

class CameraPathNode : public engine::Component {
public:
    bool alignWithSpline = false;
    CameraPath* cameraPath() const;
    void Update() override;
};

} // namespace ostrane::toolbox::camerasystem
