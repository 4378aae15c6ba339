/*
 * Gives the component registry a name for each physics component type and, for each of its listed
 * fields, a name tied to a member pointer. Two local templates register what colliders share and
 * what joints share, then hand back the builder so that the public function can chain the fields
 * peculiar to one type. Nothing is simulated here.
 */
#include "engine/physics/PhysicsComponents.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/CharacterJoint.h"
#include "engine/physics/FixedJoint.h"
#include "engine/physics/HingeJoint.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"

namespace engine {

namespace {
template <class T> ComponentRegistry::Builder<T> ColliderType(const char* name) {
    auto b = ComponentRegistry::Type<T>(name);
    // The type of b depends on T, so the word template is needed before Field for the compiler to
    // read the angle bracket as template arguments.
    b.template Field<bool>("isTrigger", &T::isTrigger).template Field<glm::vec3>("center", &T::center);
    return b;
}

template <class T> ComponentRegistry::Builder<T> JointType(const char* name) {
    auto b = ComponentRegistry::Type<T>(name);
    // The registered name and the member differ: "connectedBody" fills connectedNode, a node
    // pointer. The physics world later asks the joint for the Rigidbody that this leads to.
    b.template Field<Node*>("connectedBody", &T::connectedNode)
        .template Field<glm::vec3>("anchor", &T::anchor)
        .template Field<glm::vec3>("axis", &T::axis)
        .template Field<bool>("autoConfigureConnectedAnchor", &T::autoConfigureConnectedAnchor)
        .template Field<glm::vec3>("connectedAnchor", &T::connectedAnchor)
        .template Field<bool>("enableCollision", &T::enableCollision);
    return b;
}
} // namespace

void RegisterPhysicsComponents() {
    ComponentRegistry::Type<Rigidbody>("Rigidbody")
        .Field("mass", &Rigidbody::mass)
        .Field("isKinematic", &Rigidbody::isKinematic)
        .Field("useGravity", &Rigidbody::useGravity)
        .Field("drag", &Rigidbody::drag)
        .Field("angularDrag", &Rigidbody::angularDrag);

    ColliderType<BoxCollider>("BoxCollider").Field("size", &BoxCollider::size);
    ColliderType<SphereCollider>("SphereCollider").Field("radius", &SphereCollider::radius);
    ColliderType<CapsuleCollider>("CapsuleCollider")
        .Field("radius", &CapsuleCollider::radius)
        .Field("height", &CapsuleCollider::height)
        .Field("direction", &CapsuleCollider::direction);

    JointType<CharacterJoint>("CharacterJoint")
        .Field("swingAxis", &CharacterJoint::swingAxis)
        .Field("lowTwistLimit", &CharacterJoint::lowTwistLimit)
        .Field("highTwistLimit", &CharacterJoint::highTwistLimit)
        .Field("swing1Limit", &CharacterJoint::swing1Limit)
        .Field("swing2Limit", &CharacterJoint::swing2Limit);
    JointType<HingeJoint>("HingeJoint").Field("useLimits", &HingeJoint::useLimits).Field("limits", &HingeJoint::limits);
    // Takes the shared joint fields alone, so the returned builder is dropped.
    JointType<FixedJoint>("FixedJoint");
}

} // namespace engine
