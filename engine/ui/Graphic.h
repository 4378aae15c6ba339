#pragma once
// ---------------------------------------------------------------------------
// Graphic: something a retained element draws in its rectangle (Image,
// Text). color tints it; raycastTarget makes it catch the pointer.
// ---------------------------------------------------------------------------
#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/gui/Rect.h"

namespace engine {

class Graphic : public Component {
public:
    glm::vec4 color{1.0f, 1.0f, 1.0f, 1.0f};   // RGBA 0-1
    bool raycastTarget = true;

    // Draws into the GUI's repaint pass at rect (GUI pixels); alpha is the
    // product of the groups above, scale the accumulated node scale.
    virtual void Draw(const Rect& rect, float alpha, float scale) = 0;
};

} // namespace engine
