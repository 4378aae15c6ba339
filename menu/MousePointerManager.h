#pragma once
// ---------------------------------------------------------------------------
// MousePointerManager: the one shared notion of where the finger (or, on a
// desktop, the mouse) is, in GUI pixels (origin top left, x right, y down),
// and how far it moved since the previous frame. Every screen and the pose
// handles read the class-level values; only the component named by
// `instance` does the per-frame work, so a second copy in a run is inert.
// ---------------------------------------------------------------------------
#include <glm/glm.hpp>

#include "engine/core/Component.h"

class MousePointerManager : public engine::Component {
public:
    // --- Class-level state -------------------------------------------------
    // Last sampled pointer position, GUI pixels. The screen centre from the
    // first frame of the live component until the first touch.
    static inline glm::vec2 mousePosition{0.0f, 0.0f};
    // Pointer movement since the previous frame, GUI pixels (x right, y
    // down); exactly (0, 0) on the frame a press begins.
    static inline glm::vec2 axis{0.0f, 0.0f};
    static inline MousePointerManager* instance = nullptr;   // the component doing the per-frame work

    // Samples the pointer now, stores it in mousePosition and returns it. On
    // a mobile device the first touch, or the last touched point while no
    // finger is down; elsewhere the mouse.
    static glm::vec2 MousePosition();

    // --- Per-object state --------------------------------------------------
    glm::vec2 oldMousePosition{0.0f, 0.0f};   // pointer at the end of the previous frame's update, GUI pixels
    bool firstTouch = true;                   // no press in progress; cleared on the frame a press begins

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;
};
