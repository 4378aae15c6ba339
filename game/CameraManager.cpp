/*
 * Moves one camera node by blending between two anchors held in shared state. Awake finds the
 * anchors, ChangeMode picks the pair and restarts the fader, and Update turns the fader into a
 * camera pose. Within an update the camera is placed first, then the replay anchor moves and
 * alfaBelt is set, and the fader advances last. The camera therefore follows the replay anchor's
 * pose from the update before.
 */
#include "game/CameraManager.h"

#include <algorithm>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "game/PoseGeometry.h"

namespace {

engine::Node* FindAnchor(const engine::Node* root, const char* name) {
    engine::Node* anchor = Utility::RecursiveSearch(root, name);
    if (!anchor) engine::Log::Warning(std::string("CameraManager: no camera anchor \"") + name + "\" below " + root->name);
    return anchor;
}

} // namespace

engine::Node* CameraManager::AnchorOf(Mode m) {
    switch (m) {
    case Mode::Main: return cameraMainView;
    case Mode::Replay: return cameraReplayView;
    case Mode::Belt: return cameraBeltView;
    case Mode::Damage: return cameraDamageView;
    case Mode::DamageS: return cameraDamageViewS;
    }
    return nullptr;
}

void CameraManager::ChangeMode(Mode newMode, bool immediate) {
    if (newMode == mode) return;
    // A value outside the enumeration still becomes the mode but keeps the present anchor, so the
    // blend never receives the null that AnchorOf returns for it.
    const bool known = static_cast<int>(newMode) >= 0 && static_cast<int>(newMode) <= 4;
    mode = newMode;
    oldPlace = actualPlace;
    if (known) actualPlace = AnchorOf(newMode);
    // This restarts the replay clock for jumps as well as blends, since it comes before the
    // immediate return.
    if (newMode == Mode::Replay) replayCamTimer = 1.0f;
    if (immediate) return;
    const float duration = (newMode == Mode::Damage || newMode == Mode::DamageS) ? 1.5f : 1.0f;
    // Starting from the complement of the old value makes a reversal mid-way
    // continue from where the camera actually is instead of jumping.
    cameraFader = Utility::Fader(1.0f - cameraFader.GetValue(), Utility::Fader::Directions::up, duration);
    // A finished blend rests at 1, so the new fader begins at 0. One interrupted at 0.3 begins at
    // 0.7, with the two places exchanged if the camera is going back.
    cameraFader.StartFading();
}

void CameraManager::Awake() {
    // The latest manager to wake takes over the shared anchors. If an earlier one is destroyed
    // after that, its OnDestroy finds another owner and leaves them alone.
    owner = this;
    mode = Mode::Main;
    alfaBelt = 0.0f;
    // At 10 the replay time t is -9, well before the travel begins, and the positional shake below
    // 0.4 stays off.
    replayCamTimer = 10.0f;
    cameraMainView = FindAnchor(node, "Camera_Main_View");
    cameraBeltView = FindAnchor(node, "Camera_Belt_View");
    cameraReplayView = FindAnchor(node, "Camera_Replay_View");
    cameraReplayView_Start = FindAnchor(node, "Camera_Replay_View_Start");
    cameraReplayView_End = FindAnchor(node, "Camera_Replay_View_End");
    cameraDamageView = FindAnchor(node, "Camera_Damage_View");
    cameraDamageViewS = FindAnchor(node, "Camera_Damage_ViewS");
    // The fader is not reset here, so one carried over part way finishes a move from the belt view
    // to the main view.
    oldPlace = cameraBeltView;
    actualPlace = cameraMainView;
    if (!cameraLink)
        if (engine::Camera* camera = engine::Camera::Main()) cameraLink = camera->node;
}

void CameraManager::Update() {
    const float dt = engine::Time::deltaTime;
    const float c = cameraFader.GetCosValue();

    if (!cameraLink) {
        // The camera may have been activated after the manager woke.
        if (engine::Camera* camera = engine::Camera::Main()) cameraLink = camera->node;
        else if (!missingCameraLogged) {
            missingCameraLogged = true;
            engine::Log::Warning("CameraManager: the scene has no main camera to move");
        }
    }
    // At fader value 0 the camera is left untouched, so it keeps its pose until the fader has
    // advanced.
    if (cameraFader.GetValue() != 0.0f && cameraLink && oldPlace && actualPlace) {
        const float k = std::clamp(c, 0.0f, 1.0f);
        const glm::vec3 from = oldPlace->GetPosition();
        cameraLink->SetPosition(from + (actualPlace->GetPosition() - from) * k);
        cameraLink->SetRotation(PoseGeometry::Blend(oldPlace->GetRotation(), actualPlace->GetRotation(), k));
    }

    // The replay anchor is posed in every mode, not just during the replay, so a blend towards it
    // has a current target.
    if (cameraReplayView && cameraReplayView_Start && cameraReplayView_End) {
        const float t = 1.0f - replayCamTimer;
        const glm::vec3 start = cameraReplayView_Start->GetPosition();
        const glm::vec3 end = cameraReplayView_End->GetPosition();
        glm::vec3 position = start + (end - start) * std::clamp(replayCamCurve.Evaluate(t), 0.0f, 1.0f);
        const float q = quakeCamCurve.Evaluate(t);
        // The positional shake joins in once t passes 0.6, which is 2.4 s into the replay at 0.25
        // per second. A curve value of 0.1 then lifts the camera by 0.2 and shifts it by 0.02
        // along z.
        if (replayCamTimer < 0.4f) position += glm::vec3(0.0f, 2.0f * q, 0.2f * q);
        cameraReplayView->SetPosition(position);
        cameraReplayView->SetRotation(PoseGeometry::R(q * 100.0f, PoseGeometry::Left()) *
                                      cameraReplayView_End->GetRotation());
    }

    switch (mode) {
    case Mode::Main: alfaBelt = c; break;
    case Mode::Replay:
        alfaBelt = 0.0f;
        // The clock takes 4 s to run from 1 to 0 and is not stopped there.
        replayCamTimer -= 0.25f * dt;
        break;
    case Mode::Belt: alfaBelt = 1.0f - c; break;
    case Mode::Damage:
    // The result views leave alfaBelt at the value the previous mode gave it.
    case Mode::DamageS: break;
    }

    cameraFader.Update(dt);
}

void CameraManager::OnDestroy() {
    // The anchors die with this scene; a ChangeMode between scenes must not
    // hand the next manager a dangling node.
    if (owner != this) return;
    owner = nullptr;
    cameraBeltView = cameraMainView = cameraReplayView = nullptr;
    cameraReplayView_Start = cameraReplayView_End = nullptr;
    cameraDamageView = cameraDamageViewS = nullptr;
    oldPlace = actualPlace = nullptr;
}
