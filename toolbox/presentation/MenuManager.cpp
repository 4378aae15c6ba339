/*
 * Moves between panels by closing the one left and opening the next through Menu::SetVisibility,
 * while two separate lists remember where to return. ShowMenu feeds menuHistory and
 * ShowPreviousMenu drains it; pop-ups are stacked apart and leave the current panel open. Panels
 * are held as plain pointers, so each must outlive its entries.
 */
#include "toolbox/presentation/MenuManager.h"

#include <algorithm>

#include "engine/core/Node.h"
#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "toolbox/presentation/Menu.h"

namespace ostrane::uisystem {

void MenuManager::Start() {
    menuHistory.clear();
    Menu* start = startMenu ? startMenu->GetComponent<Menu>() : nullptr;
    if (start && !m_currentMenu) ShowMenu(start, true);
}

void MenuManager::ShowMenu(Menu* menu, bool immediate) {
    if (m_currentMenu) {
        menuHistory.push_back(m_currentMenu);
        m_currentMenu->SetVisibility(false, immediate);
    }
    m_currentMenu = menu;
    if (m_currentMenu) m_currentMenu->SetVisibility(true, immediate);
}

void MenuManager::ShowPreviousMenu() {
    if (menuHistory.empty()) return;
    // The panel left is not recorded, so repeated calls walk further back: with history A, B and C
    // current, the first call shows B, the second A.
    Menu* previous = menuHistory.back();
    menuHistory.pop_back();
    if (m_currentMenu) m_currentMenu->SetVisibility(false, false);
    m_currentMenu = previous;
    if (m_currentMenu) m_currentMenu->SetVisibility(true, false);
}

void MenuManager::ShowPopupMenu(Menu* menu) {
    if (!menu) return;
    if (std::find(popupMenuHistory.begin(), popupMenuHistory.end(), menu) == popupMenuHistory.end())
        popupMenuHistory.push_back(menu);
    menu->SetVisibility(true, false);
}

void MenuManager::HidePopupMenu() {
    Menu* top = popupMenu();
    if (!top) return;
    top->SetVisibility(false, false);
    popupMenuHistory.pop_back();
}

void MenuManager::BackKeyDownConsequences() {
    if (!popupMenuHistory.empty()) {
        // A top pop-up without a back button still consumes the key, so the panel beneath does not
        // react.
        if (auto* b = popupMenuHistory.back()->backButton()) b->Click();
        return;
    }
    if (m_currentMenu)
        if (auto* b = m_currentMenu->backButton()) b->Click();
}

void MenuManager::Update() {
    if (engine::Input::GetKeyDown(engine::Key::Escape)) BackKeyDownConsequences();
}

} // namespace ostrane::uisystem
