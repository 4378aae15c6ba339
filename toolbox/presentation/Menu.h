#pragma once
// ---------------------------------------------------------------------------
// Menu: one panel of the retained interface that opens and closes through
// the animation state machine on its node (boolean parameter "IsOpen"). A
// closing panel stays active while its close animation plays; the state
// machine's acknowledgement at its end (AckOnStateCompletion) calls Ack,
// which deactivates the panel unless it was opened again meanwhile.
// Without a state machine a closing panel goes inactive at once.
// ---------------------------------------------------------------------------
#include "engine/core/Component.h"
#include "toolbox/presentation/IAckable.h"

namespace engine {
class Animator;
class Button;
class Node;
class RectTransform;
} // namespace engine

namespace ostrane::uisystem {

class Menu : public engine::Component, public ostrane::toolbox::animation::IAckable {
public:
    engine::Animator* animator = nullptr;   // found on the node when created
    bool m_opened = false;
    engine::Node* m_backButton = nullptr;   // node of the button standing for the back key (scene "backButton")
    bool autoAlign = true;                  // stretch over the parent when created
    bool hideOnStart = true;                // not opened: inactive from the first frame

    virtual bool isOpen() const { return m_opened; }
    bool opened() const { return m_opened; }
    void opened(bool value) { m_opened = value; }
    engine::Button* backButton() const;

    void Show() { SetVisibility(true, false); }
    void SetVisibility(bool value) { SetVisibility(value, false); }
    void SetVisibility(bool visible, bool immediate);
    void Disable();
    void Ack() override { Disable(); }

    // Offsets to zero: the rectangle fills the area its anchors span.
    static void Align(engine::RectTransform* rectTransform);

    void Awake() override;
    void Start() override;
};

} // namespace ostrane::uisystem
