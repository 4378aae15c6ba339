/*
 * Ties a joint's lifetime to the physics world, joining it on Awake and leaving on destruction,
 * and resolves which body it connects to.
 */
#include "engine/physics/Joint.h"

#include "engine/core/Node.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

Joint::~Joint() {
    if (PhysicsWorld* w = PhysicsWorld::Existing()) w->Remove(*this);
}

Rigidbody* Joint::ConnectedRigidbody() const {
    if (connectedBody) return connectedBody;
    // A connected node without a Rigidbody also yields nullptr, the same result as the world.
    return connectedNode ? connectedNode->GetComponent<Rigidbody>() : nullptr;
}

void Joint::Awake() { PhysicsWorld::Get().Add(*this); }

void Joint::OnDestroy() {
    if (PhysicsWorld* w = PhysicsWorld::Existing()) w->Remove(*this);
}

} // namespace engine
