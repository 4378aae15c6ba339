#pragma once
// ---------------------------------------------------------------------------
// MenuManager: which panel is current, the history for going back (every
// change appends the panel left, also when the same panel is shown again),
// the stack of pop-up panels over the current one, and the device back key
// (escape), which clicks the back button of the top pop-up, or, with no
// pop-up open, of the current panel.
// ---------------------------------------------------------------------------
#include <vector>

#include "engine/core/Component.h"

namespace engine {
class Node;
}

namespace ostrane::uisystem {

class Menu;

class MenuManager : public engine::Component {
public:
    Menu* m_currentMenu = nullptr;
    std::vector<Menu*> menuHistory;        // last = most recent
    std::vector<Menu*> popupMenuHistory;   // last = top
    engine::Node* startMenu = nullptr;     // node of the first panel (scene "startMenu")

    Menu* currentMenu() const { return m_currentMenu; }
    void currentMenu(Menu* menu) { m_currentMenu = menu; }
    Menu* previousMenu() const { return menuHistory.empty() ? nullptr : menuHistory.back(); }
    Menu* popupMenu() const { return popupMenuHistory.empty() ? nullptr : popupMenuHistory.back(); }

    void ShowMenu(Menu* menu) { ShowMenu(menu, false); }
    void ShowMenu(Menu* menu, bool immediate);
    void HideCurrentMenu(bool immediate) { ShowMenu(nullptr, immediate); }
    void ShowPreviousMenu();
    void ShowPopupMenu(Menu* menu);
    void HidePopupMenu();
    void BackKeyDownConsequences();

    void Start() override;
    void Update() override;
};

} // namespace ostrane::uisystem
