#pragma once
// BoxCollider: a box centred on `center`, aligned with its node's axes.
#include <glm/glm.hpp>

#include "engine/physics/Collider.h"

namespace engine {

class BoxCollider : public Collider {
public:
    glm::vec3 size{1.0f};   // edge lengths in the node's local space (m)
};

} // namespace engine
