#pragma once
// ---------------------------------------------------------------------------
// GUIStyleState: the look of a style in one state (normal, hover, active):
// its background image and text colour.
// ---------------------------------------------------------------------------
#include <glm/glm.hpp>

#include "engine/render/Texture.h"

namespace engine {

struct GUIStyleState {
    TexturePtr background;                     // nullptr: no background
    glm::vec4 textColor{0.0f, 0.0f, 0.0f, 1.0f};   // RGBA 0-1
};

} // namespace engine
