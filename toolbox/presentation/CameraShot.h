#pragma once
// ---------------------------------------------------------------------------
// CameraShot: an authored viewpoint (its node's position and rotation plus
// lens settings) that the scene's CameraDirector can move the camera to.
// After all per-frame updates it follows `followTarget` and turns towards
// `lookTarget` at their rates, and keeps its clip distances at 0.01 or more.
// With `changeOnEnable` it asks the director for itself when enabled.
// ---------------------------------------------------------------------------
#include "engine/core/Component.h"
#include "engine/core/EventList.h"

namespace ostrane::toolbox::camerasystem {

class CameraDirector;

class CameraShot : public engine::Component {
public:
    float fieldOfView = 60.0f;
    float orthographicSize = 10.0f;
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.0f;
    bool changeOnEnable = false;
    bool immediate = false;
    engine::Node* lookTarget = nullptr;
    float lookTargetSmooth = 6.0f;
    bool useCustomSwapTime = false;
    float customSwapTime = 1.5f;
    engine::Node* followTarget = nullptr;
    float followTargetSmooth = 6.0f;
    engine::EventList<> onLock, onUnlock;
    bool m_selected = false;
    CameraDirector* cameraManager = nullptr;   // found on first use
    bool m_locked = false;

    bool selected() const { return m_selected; }
    bool locked() const { return m_locked; }
    // Asks the scene's director to change to this shot, animated.
    void Lock();
    void NotifyLock();
    void NotifyUnlock();
    void ClampValues();
    CameraDirector* Director();

    void Start() override;
    void OnEnable() override;
    void LateUpdate() override;

private:
    void RequestOnEnable();
};

} // namespace ostrane::toolbox::camerasystem
