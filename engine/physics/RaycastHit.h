#pragma once
// ---------------------------------------------------------------------------
// RaycastHit: where a ray cast met a collider (Physics::Raycast).
// ---------------------------------------------------------------------------
#include <glm/glm.hpp>

namespace engine {

class Collider;
class Rigidbody;

struct RaycastHit {
    glm::vec3 point{0.0f};             // world position of the hit
    glm::vec3 normal{0.0f};            // unit surface normal at the hit, facing the ray
    float distance = 0.0f;             // metres from the ray's origin
    Collider* collider = nullptr;      // the collider hit
    Rigidbody* rigidbody = nullptr;    // the body that collider moves with; nullptr for a static one
};

} // namespace engine
