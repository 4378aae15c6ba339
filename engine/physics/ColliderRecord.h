#pragma once
// ---------------------------------------------------------------------------
// ColliderRecord: the Bullet side of one Collider. A solid collider that
// moves with a body is one child of that body's shape (Mode::Child); a
// static collider and every trigger are collision objects of their own
// (Mode::Standalone) that follow their node. Internal to engine/physics.
// ---------------------------------------------------------------------------
#include <array>
#include <memory>

#include "engine/physics/PoseMath.h"

class btCollisionShape;
class btCollisionObject;
class btCollisionWorld;

namespace engine {

class Collider;
class BodyRecord;

class ColliderRecord {
public:
    enum class Kind : int { Box = 0, Sphere = 1, Capsule = 2 };
    enum class Mode : int { None = 0, Child = 1, Standalone = 2 };
    using Params = std::array<float, 7>;   // center xyz, then the shape's own sizes

    explicit ColliderRecord(Collider& collider);
    ~ColliderRecord();
    ColliderRecord(const ColliderRecord&) = delete;
    ColliderRecord& operator=(const ColliderRecord&) = delete;

    Collider& collider;
    Kind kind = Kind::Box;
    int order = 0;                         // registration order: the order of a body's children

    // --- Applied state (what Bullet holds) ---------------------------------
    Mode mode = Mode::None;
    BodyRecord* owner = nullptr;           // the body it moves with (also for triggers)
    bool trigger = false;
    bool active = false;
    Params params{};
    float volume = 0.0f;                   // m^3, weighs the children of a body
    int childIndex = -1;                   // index in the owner's compound
    PoseMath::Pose localPose;              // shape frame in the owner's node frame (Child)
    PoseMath::Pose lastPose;               // last pushed shape pose (Standalone)
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btCollisionObject> object;   // Standalone only

    Params CurrentParams() const;
    // True when isTrigger, enabled/active or a size changed since applied.
    bool Changed() const;
    // (Re)creates the shape from the current sizes and the node's scale;
    // the old shape is handed to `graveyard` because a body may still point
    // at it until the body is rebuilt.
    void BuildShape(std::unique_ptr<btCollisionShape>& graveyard);
    // The world pose of the shape frame (node pose plus the scaled centre).
    PoseMath::Pose ShapeWorldPose() const;

    void AddStandalone(btCollisionWorld& world);
    void RemoveStandalone(btCollisionWorld& world);
    // Moves a standalone object to its node; true when it moved.
    bool PushPose(btCollisionWorld& world);
};

} // namespace engine
