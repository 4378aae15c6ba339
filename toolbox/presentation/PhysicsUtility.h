#pragma once
// PhysicsUtility: ray queries that look for a component type on what the
// ray meets.
#include <glm/glm.hpp>

#include "engine/core/Node.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"

namespace ostrane::toolbox {

class PhysicsUtility {
public:
    // The first T on a node hit by the ray, or on one of that node's
    // ancestors, taking the hits in the order the physics world reports them
    // (not sorted by distance); nullptr when none carries a T.
    template <class T>
    static T* GetRaycastObjectOfType(const engine::Camera::Ray& ray, float maxDistance) {
        for (const engine::RaycastHit& hit : engine::Physics::RaycastAll(ray.origin, ray.direction, maxDistance))
            for (engine::Node* n = hit.collider ? hit.collider->node : nullptr; n; n = n->Parent())
                if (T* t = n->GetComponent<T>()) return t;
        return nullptr;
    }
};

} // namespace ostrane::toolbox
