#pragma once
// ---------------------------------------------------------------------------
// CameraManager: moves the game scene's main camera between fixed anchor
// nodes: the main view of the seated passenger, a close view of the seat
// belt, an animated replay view with a shake, and two result views. Every
// change is an eased blend driven by cameraFader, or a jump that leaves the
// fader alone.
//
// alfaBelt tells the handles and the pose model how far the camera is in the
// main view rather than the belt view: 1 resting in the main view, 0 in the
// belt or replay view, eased in between.
//
// The state is class-level so the crash sequence and the handles can switch
// modes without holding the component. The fader deliberately outlives the
// scene: a fader left at 1 keeps the next scene's camera on its main view.
// ---------------------------------------------------------------------------
#include "engine/core/AnimationCurve.h"
#include "engine/core/Component.h"
#include "game/Utility.h"

namespace engine {
class Node;
}

class CameraManager : public engine::Component {
public:
    enum class Mode : int { Main = 0, Replay = 1, Belt = 2, Damage = 3, DamageS = 4 };

    // --- Class-level state ---------------------------------------------------
    static inline Mode mode = Mode::Main;
    // Anchors, found by name below the manager's node when it wakes.
    static inline engine::Node* cameraBeltView = nullptr;           // "Camera_Belt_View"
    static inline engine::Node* cameraMainView = nullptr;           // "Camera_Main_View"
    static inline engine::Node* cameraReplayView = nullptr;         // "Camera_Replay_View"; moved every frame
    static inline engine::Node* cameraReplayView_Start = nullptr;   // "Camera_Replay_View_Start"
    static inline engine::Node* cameraReplayView_End = nullptr;     // "Camera_Replay_View_End"
    static inline engine::Node* cameraDamageView = nullptr;         // "Camera_Damage_View"
    static inline engine::Node* cameraDamageViewS = nullptr;        // "Camera_Damage_ViewS"
    // Drives the blend from oldPlace to actualPlace; idle, resting at 1.
    static inline Utility::Fader cameraFader{1.0f, Utility::Fader::Directions::up, 1.0f};
    static inline engine::Node* oldPlace = nullptr;      // where the current blend starts
    static inline engine::Node* actualPlace = nullptr;   // anchor of the current mode
    static inline float alfaBelt = 0.0f;                 // 0-1: 1 main view, 0 belt or replay view
    static inline float replayCamTimer = 10.0f;          // replay clock, counts down from 1 in Replay

    // --- Scene fields --------------------------------------------------------
    engine::AnimationCurve replayCamCurve;   // replay travel, 0 Start to 1 End, over t = 1 - replayCamTimer
    engine::AnimationCurve quakeCamCurve;    // replay shake amount over the same t
    engine::Node* cameraLink = nullptr;      // the main camera's node; the scene may name it, else taken on waking

    // Switches to newMode. The same mode again changes nothing (a running
    // blend and the replay clock go on). A jump (immediate) leaves the fader
    // as it is, so from a finished blend the camera stands on the new anchor
    // from the next frame; otherwise a new 1 s ease (1.5 s into the result
    // views) starts from where the old one had got to.
    static void ChangeMode(Mode newMode, bool immediate);

    // The anchor a mode shows; nullptr for a value outside the enumeration.
    static engine::Node* AnchorOf(Mode m);

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    static inline CameraManager* owner = nullptr;   // the manager whose scene the anchors belong to
    bool missingCameraLogged = false;
};
