#pragma once
// ---------------------------------------------------------------------------
// Event: the event of the current GUI pass. Event::current is set by the
// GUI before each pass; code in OnGUI may test its type, e.g. to act only
// once a frame (in the input pass) or only when drawing (Repaint).
// ---------------------------------------------------------------------------
#include <string>

#include <glm/glm.hpp>

#include "engine/gui/EventType.h"
#include "engine/input/Key.h"

namespace engine {

class Event {
public:
    EventType type = EventType::Ignore;
    glm::vec2 mousePosition{0.0f, 0.0f};   // GUI pixels, scroll-view offsets not applied
    glm::vec2 delta{0.0f, 0.0f};           // pointer movement this frame, GUI pixels
    int button = 0;                        // mouse button of a mouse event
    Key keyCode = Key::None;               // first key that went down this frame
    std::string characters;                // text typed this frame (UTF-8)

    // Marks the event as taken, so later code of this pass can tell.
    void Use() { type = EventType::Used; }

    static Event current;
};

inline Event Event::current;

} // namespace engine
