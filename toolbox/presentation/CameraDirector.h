#pragma once
// ---------------------------------------------------------------------------
// CameraDirector: moves the scene's camera to the selected CameraShot, at
// once or with an animated change (own position and rotation easing, an
// optional pull-back along the view in the middle). A shot being shown is
// applied every frame (per-frame update, or the late step with
// updateInLateStep). A change request during a change is dropped (Ignore),
// queued behind it (Wait) or replaces it (Interrupt: the new change blends
// from the interrupted change's target shot).
// ---------------------------------------------------------------------------
#include "engine/core/AnimationCurve.h"
#include "engine/core/Component.h"

namespace engine {
class Camera;
}

namespace ostrane::toolbox::camerasystem {

class CameraShot;

class CameraDirector : public engine::Component {
public:
    enum class ChangeBehaviour : int { Ignore = 0, Wait = 1, Interrupt = 2 };
    enum class Transition : int { Linear = 0, SmoothStep = 1, Custom = 2 };

    engine::Camera* m_controlledCamera = nullptr;
    engine::Node* controlledCameraNode = nullptr;   // scene "controlledCamera": a node with a camera
    float swapTime = 1.5f;
    ChangeBehaviour changeBehaviour = ChangeBehaviour::Interrupt;
    engine::Node* defaultPlaceNode = nullptr;       // scene "defaultPlace": a node with a shot
    CameraShot* defaultPlace = nullptr;
    bool updateInLateStep = false;
    Transition positionTransition = Transition::SmoothStep;
    Transition rotationTransition = Transition::SmoothStep;
    engine::AnimationCurve posTransitionCurve, rotTransitionCurve;
    bool midPush = false;
    float midPushIntensity = 0.0f;
    CameraShot* targetPlace = nullptr;
    bool m_inChange = false;
    engine::SequenceId currentChange = 0;
    CameraShot* m_actualPlace = nullptr;

    CameraShot* place() const;
    CameraShot* actualPlace() const { return m_actualPlace; }
    engine::Camera* controlledCamera();
    engine::Node* controlledCameraTransform();
    bool inChange() const { return m_inChange; }

    void ChangeToDefault(bool immediate);
    void ChangeCameraShot(CameraShot* newPlace, bool immediate);
    void UpdateCameraProperties(CameraShot* cameraPlace);
    void UpdateCameraPropertiesLerp(CameraShot* from, CameraShot* to, float posAlpha, float rotAlpha);
    static float GetTransition(Transition transition, float alpha, const engine::AnimationCurve& customCurve);

    void Start() override { Initialize(); }
    void Update() override {
        if (!updateInLateStep) Cycle();
    }
    void LateUpdate() override {
        if (updateInLateStep) Cycle();
    }

private:
    void Initialize();
    void Cycle();
    engine::Sequence ChangeSequence(CameraShot* newPlace, engine::SequenceId previous);
    bool initialized = false;
    bool warned = false;
};

} // namespace ostrane::toolbox::camerasystem
