#pragma once
// ---------------------------------------------------------------------------
// BeltManager: shapes the lap belt from one class-level parameter. The seat
// holds the visible belt chain and four hidden copies of it posed as key
// shapes (low, middle and two upper ones). Every frame each visible bone is
// placed between the matching bones of the key shapes: low at alpha 0,
// middle at 0.5, upper at 1, where "upper" is itself a blend of the two
// upper copies by alphaUp, which the handles keep in step with the back so
// the belt stays on the trunk as it bends.
//
// Bones are matched by child index; every key shape must have at least as
// many direct children as the visible belt (bones beyond the shortest key
// shape are left where they are, with one log line).
// ---------------------------------------------------------------------------
#include <cmath>
#include <vector>

#include "engine/core/Component.h"

namespace engine {
class Node;
}

class BeltManager : public engine::Component {
public:
    // --- Class-level state -------------------------------------------------
    // Both are set to 0 whenever a belt starts (every scene load).
    static inline float alpha = 0.0f;     // 0 low shape, 0.5 middle, 1 upper; clamped to [0, 1] every frame
    static inline float alphaUp = 0.0f;   // 0 the first upper shape, 1 the second; matters only above 0.5

    // The belt is worn right when the parameter is strictly within 0.3 of
    // the middle shape.
    static bool IsCorrectlyWorn(float beltAlpha) { return std::abs(beltAlpha - 0.5f) < 0.3f; }

    // --- Per-object state (found at start among the direct children) -------
    engine::Node* belt = nullptr;      // "A320_SeatBelt": the visible chain
    engine::Node* beltUp = nullptr;    // "A320_SeatBelt_Up"
    engine::Node* beltUp2 = nullptr;   // "A320_SeatBelt_Up_2"
    engine::Node* beltMid = nullptr;   // "A320_SeatBelt_Mid"
    engine::Node* beltLow = nullptr;   // "A320_SeatBelt_Low"
    std::vector<engine::Node*> belt_Child;      // direct children of each root, in child order
    std::vector<engine::Node*> beltUp_Child;
    std::vector<engine::Node*> beltUp2_Child;
    std::vector<engine::Node*> beltMid_Child;
    std::vector<engine::Node*> beltLow_Child;

    void Start() override;
    void Update() override;

private:
    bool shortShapeLogged = false;   // the missing-bones line goes out once
};
