#include "menu/MousePointerManager.h"

#include "engine/input/Input.h"
#include "engine/platform/Platform.h"

glm::vec2 MousePointerManager::MousePosition() {
    // The engine already reports GUI pixels (y down) for both the mouse and
    // touches, so no flip of y is needed here.
    if (engine::Platform::isMobile && !engine::Platform::isEditor) {
        if (engine::Input::TouchCount() > 0) mousePosition = engine::Input::GetTouch(0).position;
    } else {
        mousePosition = engine::Input::mousePosition;
    }
    return mousePosition;
}

void MousePointerManager::Awake() {
    if (instance && instance != this) {
        enabled = false;
        return;
    }
    instance = this;
}

void MousePointerManager::Start() {
    if (instance != this) return;
    mousePosition = glm::vec2(static_cast<float>(engine::Input::screenWidth) * 0.5f,
                              static_cast<float>(engine::Input::screenHeight) * 0.5f);
}

void MousePointerManager::Update() {
    if (instance != this) return;
    // A new touch can land far from where the previous one ended; starting
    // the delta from the press itself keeps that jump out of axis.
    if (engine::Input::GetMouseButtonDown(0) && firstTouch) {
        oldMousePosition = MousePosition();
        firstTouch = false;
    }
    if (engine::Input::GetMouseButtonUp(0)) firstTouch = true;
    axis = MousePosition() - oldMousePosition;
    oldMousePosition = MousePosition();
}

void MousePointerManager::OnDestroy() {
    if (instance == this) instance = nullptr;
}
