/*
 * Shows and hides a menu node, either at once or through the animator's "IsOpen" flag. Awake must
 * run first, as it fetches the animator that SetVisibility tests.
 */
#include "toolbox/presentation/Menu.h"

#include "engine/anim/Animator.h"
#include "engine/core/Node.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"

namespace ostrane::uisystem {

engine::Button* Menu::backButton() const { return m_backButton ? m_backButton->GetComponent<engine::Button>() : nullptr; }

void Menu::Align(engine::RectTransform* rt) {
    if (!rt) return;
    rt->SetOffsetMin({0.0f, 0.0f});
    rt->SetOffsetMax({0.0f, 0.0f});
}

void Menu::Awake() {
    animator = node->GetComponent<engine::Animator>();
    if (autoAlign) Align(node->GetComponent<engine::RectTransform>());
}

void Menu::Start() {
    if (!m_opened && hideOnStart) Disable();
}

// Does nothing while the menu is open, so a late call cannot hide a reopened one.
void Menu::Disable() {
    if (!isOpen()) node->SetActive(false);
}

void Menu::SetVisibility(bool visible, bool immediate) {
    m_opened = visible;
    if (immediate) {
        node->SetActive(visible);
        if (animator) animator->SetBool("IsOpen", m_opened);
        return;
    }
    // The node is activated before the flag is set. When closing with an animator it stays active
    // here, leaving time for the animation; without one it is disabled directly.
    if (!node->ActiveSelf()) node->SetActive(true);
    if (!animator) {
        if (!visible) Disable();
        return;
    }
    animator->SetBool("IsOpen", m_opened);
}

} // namespace ostrane::uisystem
