#pragma once
// CapsuleCollider: a cylinder with half-sphere caps around `center`, lying
// along one of the node's axes.
#include "engine/physics/Collider.h"

namespace engine {

class CapsuleCollider : public Collider {
public:
    float radius = 0.5f;   // m
    float height = 2.0f;   // m, end to end with the caps; at least 2 * radius
    int direction = 1;     // the axis it lies along: 0 x, 1 y, 2 z
};

} // namespace engine
