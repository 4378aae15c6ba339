#pragma once
// ---------------------------------------------------------------------------
// Touch: one finger on the screen during the current frame.
// ---------------------------------------------------------------------------
#include <glm/glm.hpp>

namespace engine {

struct Touch {
    enum class Phase : int { Began = 0, Moved = 1, Stationary = 2, Ended = 3, Canceled = 4 };

    long long fingerId = 0;                    // stable while the finger stays down
    glm::vec2 position{0.0f, 0.0f};            // GUI pixels, origin top left, y down
    glm::vec2 deltaPosition{0.0f, 0.0f};       // movement this frame, GUI pixels
    Phase phase = Phase::Began;
};

} // namespace engine
