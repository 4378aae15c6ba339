/*
 * Ties a collider's lifetime to the physics world and finds its body by walking up the node tree
 * from its own node.
 */
#include "engine/physics/Collider.h"

#include "engine/core/Node.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

Collider::~Collider() {
    // The world may already be gone, so teardown never asks for it through Get().
    if (PhysicsWorld* w = PhysicsWorld::Existing()) w->Remove(*this);
}

Rigidbody* Collider::AttachedRigidbody() const {
    for (const Node* n = node; n; n = n->Parent())
        if (auto* rb = n->GetComponent<Rigidbody>()) return rb;
    return nullptr;
}

void Collider::Awake() { PhysicsWorld::Get().Add(*this); }

void Collider::OnDestroy() {
    if (PhysicsWorld* w = PhysicsWorld::Existing()) w->Remove(*this);
}

} // namespace engine
