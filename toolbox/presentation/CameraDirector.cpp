/*
 * Drives one camera from shot to shot, copying a shot's pose and lens values at rest and blending
 * between two during a change. targetPlace is the shot held or approached, m_actualPlace the one
 * being left, and after a finished change they are equal. Requests enter through ChangeCameraShot,
 * which either jumps or starts ChangeSequence. While m_inChange is set, Cycle leaves the camera to
 * the running sequence.
 */
#include "toolbox/presentation/CameraDirector.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "toolbox/presentation/CameraShot.h"
#include "toolbox/presentation/TransformPose.h"

namespace ostrane::toolbox::camerasystem {

namespace {
float Clamp01(float a) { return std::clamp(a, 0.0f, 1.0f); }
float SmoothStep(float a) {
    a = Clamp01(a);
    return 3.0f * a * a - 2.0f * a * a * a;
}
} // namespace

// Scene references are resolved after every component has been created, so
// the default shot is taken on the first use (Start or the first request).
void CameraDirector::Initialize() {
    if (initialized) return;
    initialized = true;
    if (!defaultPlace && defaultPlaceNode) defaultPlace = defaultPlaceNode->GetComponent<CameraShot>();
    // The default is taken only if no shot has been set yet, so it cannot replace one already
    // chosen.
    if (defaultPlace && !targetPlace && !m_actualPlace) {
        targetPlace = defaultPlace;
        m_actualPlace = defaultPlace;
    }
}

CameraShot* CameraDirector::place() const { return targetPlace ? targetPlace : m_actualPlace; }

engine::Camera* CameraDirector::controlledCamera() {
    if (!m_controlledCamera && controlledCameraNode) m_controlledCamera = controlledCameraNode->GetComponent<engine::Camera>();
    // Membership in the live list is tested before the pointer is followed, because a freed camera
    // cannot be asked whether it is destroyed or active.
    const auto& cameras = engine::Camera::AllCameras();
    if (m_controlledCamera && std::find(cameras.begin(), cameras.end(), m_controlledCamera) == cameras.end())
        m_controlledCamera = nullptr;   // freed since it was stored
    if (m_controlledCamera && !m_controlledCamera->destroyed && m_controlledCamera->IsActiveAndEnabled())
        return m_controlledCamera;
    // The main camera comes first, then the first one not destroyed, even if disabled. A disabled
    // one fails the check above on the next call, so the search for a better one is repeated.
    m_controlledCamera = engine::Camera::Main();
    if (!m_controlledCamera)
        for (engine::Camera* c : engine::Camera::AllCameras())
            if (!c->destroyed) {
                m_controlledCamera = c;
                break;
            }
    if (!m_controlledCamera && !warned) {
        warned = true;   // once, not every frame
        engine::Log::Warning("Cannot find Main Camera object in the current scene.");
    }
    // Arms the warning again, so losing the camera a second time is also reported.
    if (m_controlledCamera) warned = false;
    return m_controlledCamera;
}

engine::Node* CameraDirector::controlledCameraTransform() {
    engine::Camera* c = controlledCamera();
    return c ? c->node : nullptr;
}

void CameraDirector::Cycle() {
    // Copying on each call at rest keeps the camera on a shot that moves, as one with
    // CameraAnimation does.
    if (targetPlace && !m_inChange) UpdateCameraProperties(targetPlace);
}

void CameraDirector::ChangeToDefault(bool immediate) {
    Initialize();
    ChangeCameraShot(defaultPlace, immediate);
}

void CameraDirector::ChangeCameraShot(CameraShot* newPlace, bool immediate) {
    Initialize();
    if (!newPlace) return;
    if (changeBehaviour == ChangeBehaviour::Ignore && m_inChange) return;
    if (newPlace == targetPlace) return;
    if (changeBehaviour == ChangeBehaviour::Interrupt) {
        // A stopped sequence never reaches its own last lines, so m_inChange must be cleared here
        // or Cycle would stay idle.
        StopAllSequences();
        m_inChange = false;
    }
    if (m_actualPlace) m_actualPlace->NotifyUnlock();
    // With no present shot there is nothing to blend from, so the camera jumps.
    if (!m_actualPlace || immediate) {
        m_inChange = false;
        UpdateCameraProperties(newPlace);
        targetPlace = newPlace;
        m_actualPlace = newPlace;
    } else {
        // The earlier id goes along so that the new sequence can wait for it, which makes queued
        // changes play one after another.
        const engine::SequenceId previous = currentChange;
        currentChange = StartSequence(ChangeSequence(newPlace, previous));
    }
    // Sent when the change is requested, not when the blend ends, so a CameraAnimation on the new
    // shot is already moving while the camera travels there.
    newPlace->NotifyLock();
}

engine::Sequence CameraDirector::ChangeSequence(CameraShot* newPlace, engine::SequenceId previous) {
    if (previous != 0 && IsSequenceRunning(previous)) co_await engine::WaitUntil([this, previous] { return !IsSequenceRunning(previous); });
    m_inChange = true;
    // Read after the wait, so a queued change starts from the shot that the previous one reached.
    m_actualPlace = targetPlace;
    targetPlace = newPlace;
    float a = 0.0f;
    const float duration = newPlace->useCustomSwapTime ? newPlace->customSwapTime : swapTime;
    while (true) {
        // A duration of 2 s at 0.5 s per frame gives 0.25, 0.5, 0.75 and 1. A duration of zero or
        // less steps straight to 1, finishing in one pass without a division by zero.
        a += duration > 0.0f ? engine::Time::deltaTime / duration : 1.0f;
        UpdateCameraPropertiesLerp(m_actualPlace, targetPlace, GetTransition(positionTransition, a, posTransitionCurve),
                                   GetTransition(rotationTransition, a, rotTransitionCurve));
        if (a >= 1.0f) break;
        co_await engine::NextFrame();
    }
    // Holds the final pose for one more frame before Cycle may write the camera again.
    co_await engine::NextFrame();
    m_inChange = false;
    m_actualPlace = targetPlace;
}

float CameraDirector::GetTransition(Transition transition, float alpha, const engine::AnimationCurve& customCurve) {
    switch (transition) {
    case Transition::Linear: return alpha;
    case Transition::SmoothStep: return SmoothStep(alpha);
    case Transition::Custom: return customCurve.Evaluate(alpha);
    }
    return alpha;
}

void CameraDirector::UpdateCameraProperties(CameraShot* cameraPlace) {
    engine::Camera* cam = controlledCamera();
    if (!cam || !cameraPlace) return;
    cam->node->SetPosition(cameraPlace->node->GetPosition());
    cam->node->SetRotation(cameraPlace->node->GetRotation());
    cam->fieldOfView = cameraPlace->fieldOfView;
    cam->orthographicSize = cameraPlace->orthographicSize;
    cam->nearClipPlane = cameraPlace->nearClipPlane;
    cam->farClipPlane = cameraPlace->farClipPlane;
}

void CameraDirector::UpdateCameraPropertiesLerp(CameraShot* from, CameraShot* to, float posAlpha, float rotAlpha) {
    engine::Camera* cam = controlledCamera();
    if (!cam || !from || !to) return;
    engine::Node& c = *cam->node;
    const float p = Clamp01(posAlpha);
    const glm::vec3 a = from->node->GetPosition(), b = to->node->GetPosition();
    c.SetPosition(TransformPose::Lerp(a, b, p));
    if (midPush) {
        // m climbs from 0 to 1 at the halfway point and returns to 0, so the camera backs off in
        // mid-travel and still lands on the shot. With shots 4 apart and midPushIntensity 0.5, it
        // is 2 back at the middle. Forward is read before this step's rotation is set, so it is
        // still the camera's earlier facing.
        const float m = posAlpha < 0.5f ? Clamp01(2.0f * posAlpha) : 1.0f - Clamp01(2.0f * (posAlpha - 0.5f));
        const float back = std::sin(m * 3.14159265f / 2.0f) * glm::distance(a, b) * midPushIntensity;
        c.SetPosition(c.GetPosition() - c.Forward() * back);
    }
    c.SetRotation(TransformPose::Blend(from->node->GetRotation(), to->node->GetRotation(), rotAlpha));
    cam->orthographicSize = TransformPose::Lerp(glm::vec3(from->orthographicSize), glm::vec3(to->orthographicSize), p).x;
    // The lens values use the position's alpha, so they keep pace with the movement and not with
    // the rotation curve.
    cam->fieldOfView = from->fieldOfView + (to->fieldOfView - from->fieldOfView) * p;
    cam->nearClipPlane = from->nearClipPlane + (to->nearClipPlane - from->nearClipPlane) * p;
    cam->farClipPlane = from->farClipPlane + (to->farClipPlane - from->farClipPlane) * p;
}

} // namespace ostrane::toolbox::camerasystem
