#include "menu/FullScreenButton.h"

#include <algorithm>

#include "engine/core/SceneManager.h"
#include "engine/gui/Event.h"
#include "engine/gui/GUI.h"
#include "engine/input/Input.h"
#include "engine/platform/FullScreenRequest.h"
#include "game/CrashManager.h"
#include "game/GameManager.h"
#include "menu/MainScreen.h"
#include "menu/MousePointerManager.h"
#include "menu/SoundManager.h"
#include "profile/ProfileManager.h"

using engine::GUI;
using engine::Rect;

namespace {
constexpr int kDepth = -10;            // over the game's overlays and the menu screens
constexpr int kOverTurnDepth = -1001;  // over the turn-your-device screen (-1000)

bool InGameScene() { return engine::SceneManager::ActiveName().find("Altuvo") != std::string::npos; }
} // namespace

FullScreenButton::Place FullScreenButton::Where(bool turnScreen, bool menuStartedUp) {
    if (!engine::FullScreenRequest::Offered()) return Place::Hidden;
    // Over a shown ad only the ad takes presses.
    if (GUI::modalDepth) return Place::Hidden;
    if (turnScreen) return Place::LowerLeft;
    if (!menuStartedUp || !MainScreen::CoverIsAway() || MainScreen::showTerms || !ProfileManager::linkNotOpened.empty())
        return Place::Hidden;
    if (InGameScene()) {
        // The crash, its replay and the results use the whole screen.
        if (GameManager::inCrash || CrashManager::isCrashed) return Place::Hidden;
        // The presentation's window reaches up to the corner.
        const bool presented = GameManager::firstGameVersion ? MainScreen::presScreenShowed : MainScreen::presScreenSecondShowed;
        if (MainScreen::menuState == MainScreen::MenuState::Presentation && !presented) return Place::Hidden;
        return Place::UpperRight;
    }
    return Place::LowerLeft;
}

Rect FullScreenButton::Area(Place place, float w, float h) {
    const float u = std::min(w, h);
    const float s = size * u;
    switch (place) {
    case Place::LowerLeft: return Rect{margin * u, h - barClear * u - s, s, s};
    case Place::UpperRight: return Rect{w - margin * u - s, 0.012f * u, s, s};
    case Place::Hidden: break;
    }
    return Rect{0.0f, 0.0f, 0.0f, 0.0f};
}

void FullScreenButton::OnGUI(bool turnScreen, bool menuStartedUp) {
    const Place place = Where(turnScreen, menuStartedUp);
    if (place == Place::Hidden) {
        engine::FullScreenRequest::Disarm();
        return;
    }
    const Rect r = Area(place, GUI::ScreenWidth(), GUI::ScreenHeight());
    if (!icon) icon = engine::Texture::Load("MenuGUI/FullScreen");
    const int depth = GUI::depth;
    const glm::vec4 color = GUI::color;
    GUI::depth = turnScreen ? kOverTurnDepth : kDepth;
    GUI::color = glm::vec4(1.0f);
    GUI::SetNextControlName("FullScreen");
    GUI::DrawTexture(r, icon.get());
    GUI::depth = depth;
    GUI::color = color;
    if (engine::Event::current.type == engine::EventType::Repaint)
        engine::FullScreenRequest::Arm({r.x, r.y, r.width, r.height});
    // The page enters full screen on the tap itself; the game only answers
    // it with the click every button makes.
    if (engine::Input::GetMouseButtonDown(0) && r.Contains(MousePointerManager::MousePosition()) &&
        engine::Event::current.type != engine::EventType::Repaint && engine::Event::current.type != engine::EventType::Layout)
        SoundManager::ButtonSound(SoundManager::SoundType::Button);
}
