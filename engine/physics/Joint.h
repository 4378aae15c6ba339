#pragma once
// ---------------------------------------------------------------------------
// Joint: the base of the constraints between the Rigidbody on its own node
// and a connected body, or a fixed point of the world when there is none.
// The joint's frame sits at `anchor` in its node's local space, with `axis`
// as its main axis. When autoConfigureConnectedAnchor is set, the matching
// point on the connected side is taken from the poses at the moment the
// joint is first built, so the bodies stay where the scene put them.
//
// Scene files name the connected body by its node (field "connectedBody");
// code may set connectedBody directly, which wins over connectedNode. Changes
// to any field are picked up in the next physics step (the joint is rebuilt).
// A joint whose connected body is destroyed stops acting until code gives it
// a new one.
// ---------------------------------------------------------------------------
#include <glm/glm.hpp>

#include "engine/core/Component.h"

namespace engine {

class Node;
class Rigidbody;

class Joint : public Component {
public:
    ~Joint() override;

    Rigidbody* connectedBody = nullptr;   // nullptr: the world (unless connectedNode names a body)
    Node* connectedNode = nullptr;        // the connected body's node, as scene files give it
    glm::vec3 anchor{0.0f};               // joint point in the node's local space
    glm::vec3 axis{1.0f, 0.0f, 0.0f};     // main axis in the node's local space (hinge, twist)
    bool autoConfigureConnectedAnchor = true;
    // The joint point in the connected body's node space (world space when
    // connected to the world); written when it is configured automatically.
    glm::vec3 connectedAnchor{0.0f};
    bool enableCollision = false;         // whether the two connected bodies collide with each other

    // The body this joint connects to: connectedBody, else the Rigidbody on
    // connectedNode; nullptr for the world.
    Rigidbody* ConnectedRigidbody() const;

    void Awake() override;
    void OnDestroy() override;

protected:
    Joint() = default;
};

} // namespace engine
