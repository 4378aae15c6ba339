/*
 * Moves the node to its target's pose, either once before parenting or on each update. Both paths
 * go through the virtual target(), so a derived class can choose the target, and through Attach,
 * which applies the pose.
 */
#include "toolbox/presentation/AttachToObject.h"

#include "engine/core/Node.h"
#include "engine/core/Time.h"

namespace ostrane::toolbox {

void AttachToObject::Awake() { m_transform = node; }

// The parenting waits for Start: a scene's node references are resolved
// after every component has been created.
void AttachToObject::Start() {
    engine::Node* t = target();
    if (!t || attachType != AttachType::Parent || parented) return;
    // The node takes the target's pose first and only then becomes its child.
    Attach(AttachType::PositionAndRotation, t);
    node->SetParent(t, true);
    parented = true;
    enabled = false;
}

void AttachToObject::RecordTransformation() {
    // FromTo needs this pose: Attach multiplies the target's current pose by it to place the node.
    if (engine::Node* t = target()) transformation = TransformPose::FromToPose(*t, *node);
}

void AttachToObject::EvaluateAttach() {
    engine::Node* t = target();
    if (!t) return;
    if (mode == Mode::Never) return;
    Attach(attachType, t);
}

void AttachToObject::Attach(AttachType type, engine::Node* to) {
    if (!to) return;
    engine::Node& self = *node;
    // The share of the remaining distance covered in this frame: 0.02 s at 15 per second gives
    // 0.3, so the follow slows down as it nears the target.
    const float k = engine::Time::deltaTime * smoothFactor;
    auto position = [&](const glm::vec3& p) { self.SetPosition(smooth ? TransformPose::Lerp(self.GetPosition(), p, k) : p); };
    auto rotation = [&](const glm::quat& q) { self.SetRotation(smooth ? TransformPose::Slerp(self.GetRotation(), q, k) : q); };
    switch (type) {
    case AttachType::Position: position(to->GetPosition()); break;
    case AttachType::Rotation: rotation(to->GetRotation()); break;
    case AttachType::PositionAndRotation:
        position(to->GetPosition());
        rotation(to->GetRotation());
        break;
    case AttachType::Parent: break;   // the parenting when created does the work
    case AttachType::FromTo: {
        const TransformPose q = *to * transformation;
        position(q.position);
        rotation(q.rotation);
        break;
    }
    }
}

} // namespace ostrane::toolbox
