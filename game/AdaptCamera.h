#pragma once
// ---------------------------------------------------------------------------
// AdaptCamera: places its node for the screen's shape on its first frame,
// so the passenger fills a wide screen and a squarer one alike: at `final`
// on the narrowest screens (4:3), at `orig` on the widest (3:2 and wider),
// linearly by ProfileManager::ratio in between.
// ---------------------------------------------------------------------------
#include <glm/glm.hpp>

#include "engine/core/Component.h"

class AdaptCamera : public engine::Component {
public:
    glm::vec3 orig{-0.849f, 1.038f, -6.053f};    // world position on the widest screens
    glm::vec3 final{-1.281f, 1.162f, -6.157f};   // world position on the narrowest screens

    // Where the node goes for a screen-shape value (clamped to [0, 1]).
    glm::vec3 PositionFor(float ratio) const;

    void Start() override;
};
