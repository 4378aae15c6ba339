#pragma once
// Registers the physics component types (Rigidbody, BoxCollider,
// SphereCollider, CapsuleCollider, CharacterJoint, HingeJoint, FixedJoint)
// with the ComponentRegistry so scene files can create them. Call once at
// start-up.
namespace engine {

void RegisterPhysicsComponents();

} // namespace engine
