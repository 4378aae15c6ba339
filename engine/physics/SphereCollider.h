#pragma once
// SphereCollider: a sphere around `center`.
#include "engine/physics/Collider.h"

namespace engine {

class SphereCollider : public Collider {
public:
    float radius = 0.5f;   // m, scaled by the largest axis of the node's scale
};

} // namespace engine
