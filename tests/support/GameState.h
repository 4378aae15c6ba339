#pragma once
// Puts the class-level state of the game scene, the menu and the profile
// back to its program-start values. ctest runs each case in a process of its
// own, but a test program run as one process carries this state from one
// case to the next (a camera blend still running, a handle still selected,
// interaction still allowed): every fixture that builds a scene calls this
// first.
#include "engine/input/Input.h"
#include "game/BeltManager.h"
#include "game/CameraManager.h"
#include "game/CrashManager.h"
#include "game/GameManager.h"
#include "game/RagDollGUI.h"
#include "game/RagdollManager.h"
#include "game/ReplayManager.h"
#include "menu/MainScreen.h"
#include "menu/MousePointerManager.h"
#include "menu/SoundManager.h"
#include "tests/support/ProfileState.h"

inline void ResetGameClassState() {
    using Fader = Utility::Fader;
    BeltManager::alpha = 0.0f;
    BeltManager::alphaUp = 0.0f;

    CameraManager::mode = CameraManager::Mode::Main;
    CameraManager::cameraBeltView = CameraManager::cameraMainView = CameraManager::cameraReplayView = nullptr;
    CameraManager::cameraReplayView_Start = CameraManager::cameraReplayView_End = nullptr;
    CameraManager::cameraDamageView = CameraManager::cameraDamageViewS = nullptr;
    CameraManager::cameraFader = Fader(1.0f, Fader::Directions::up, 1.0f);
    CameraManager::oldPlace = CameraManager::actualPlace = nullptr;
    CameraManager::alfaBelt = 0.0f;
    CameraManager::replayCamTimer = 10.0f;

    CrashManager::forceFader = Fader(0.0f, Fader::Directions::up, 10.0f);
    CrashManager::isCrashed = false;
    CrashManager::body = nullptr;
    CrashManager::instance = nullptr;
    CrashManager::releaseBack = false;

    GameManager::firstGameVersion = true;
    GameManager::inCrash = false;

    RagDollGUI::selected = RagDollGUI::SelectedPart::None;
    RagDollGUI::modified = {};
    RagDollGUI::showGUIFader = Fader(0.0f, Fader::Directions::down, 1.0f);

    RagdollManager::feetAlpha = 0.5f;
    RagdollManager::backAlpha = 0.78f;
    RagdollManager::backAlphaLerp = 0.0f;
    RagdollManager::handsAlpha = {0.59f, 0.67f};
    RagdollManager::targetPointLeftHand = glm::vec3(0.0f);
    RagdollManager::feetInRightPosition = false;
    RagdollManager::backInRightPosition = false;
    RagdollManager::handsInRightPosition = false;
    RagdollManager::handsHelperIndex = 0;

    ReplayManager::instance = nullptr;
    ReplayManager::speed = 0.05f;
    ReplayManager::bodies.clear();
    ReplayManager::recordedPath.clear();
    ReplayManager::index = 0.0f;
    ReplayManager::playerState = ReplayManager::State::Stop;
    ReplayManager::camp = 0.02f;
    ReplayManager::timer = 0.0f;

    MainScreen::timer = -0.05f;
    MainScreen::inOut = Fader(1.0f, Fader::Directions::up, 1.0f);
    MainScreen::allowInteraction = false;
    MainScreen::menuState = MainScreen::MenuState::Profile;
    MainScreen::instance = nullptr;
    MainScreen::presScreenShowed = false;
    MainScreen::presScreenSecondShowed = false;
    MainScreen::showTerms = false;

    MousePointerManager::mousePosition = {0.0f, 0.0f};
    MousePointerManager::axis = {0.0f, 0.0f};
    MousePointerManager::instance = nullptr;
    SoundManager::audioSource = nullptr;
    SoundManager::allowSound = true;

    ResetProfileClassState();
    engine::Input::Reset();
}
