#pragma once
// ---------------------------------------------------------------------------
// Collider: the base of the collision shapes. A collider moves with the
// Rigidbody on its node or on the nearest ancestor node that has one; with
// no body above it, it is static and follows its node when code moves it.
//
// A trigger collider has no contact response: things pass through it, and
// every physics step the physics sends OnTriggerEnter (first step of an
// overlap), OnTriggerStay (every step of it, the first one included) and
// OnTriggerExit (the first step without it) to every component on the node
// of each of the two colliders and on the node of its body, with the other
// collider as argument. Static triggers only meet colliders that move with
// a body (kinematic bodies included).
//
// isTrigger, center, the shape's sizes and enabled are read every step and
// may change at run time. The node's scale is taken when the collider is
// (re)built; shapes are not meant to be scaled while they simulate.
// ---------------------------------------------------------------------------
#include <glm/glm.hpp>

#include "engine/core/Component.h"

namespace engine {

class Rigidbody;

class Collider : public Component {
public:
    ~Collider() override;

    bool isTrigger = false;       // overlaps are reported, nothing collides with it
    glm::vec3 center{0.0f};       // shape centre in the node's local space

    // The body on this node or the nearest ancestor that has one; nullptr
    // for a static collider.
    Rigidbody* AttachedRigidbody() const;

    void Awake() override;
    void OnDestroy() override;

protected:
    Collider() = default;
};

} // namespace engine
