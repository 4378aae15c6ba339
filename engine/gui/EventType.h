#pragma once
// ---------------------------------------------------------------------------
// EventType: what the current GUI pass is for (see GUI.h, "Passes").
// ---------------------------------------------------------------------------
namespace engine {

enum class EventType : int {
    Layout = 0,      // first pass: measure and decide; nothing reacts, nothing is drawn
    MouseDown = 1,   // input pass in a frame where button 0 went down
    MouseUp = 2,     // ... went up (and did not go down)
    MouseDrag = 3,   // ... is held and the pointer moved
    MouseMove = 4,   // ... not held and the pointer moved
    KeyDown = 5,     // ... a key went down or text was typed (no pointer change)
    Repaint = 6,     // last pass: draw
    Ignore = 7,      // input pass of a frame without input
    Used = 8,        // a control took the event (Event::Use)
};

} // namespace engine
