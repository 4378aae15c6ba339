#pragma once
// ---------------------------------------------------------------------------
// PhysicsTags: what the user index of a Bullet collision object says about
// its user pointer, and the filter values every object is added with (the
// real filtering is done by the world's own pair filter). Internal to
// engine/physics.
// ---------------------------------------------------------------------------
namespace engine {

class PhysicsTags {
public:
    static constexpr int kBody = 1;       // user pointer: BodyRecord
    static constexpr int kCollider = 2;   // user pointer: ColliderRecord (static or trigger)
    static constexpr int kGroup = 1;
    static constexpr int kMask = -1;
};

} // namespace engine
