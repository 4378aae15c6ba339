/*
 * Poses one bone chain by blending four others. Start looks up the five roots among the node's
 * direct children and stores their bones, then Update reads the two shared parameters and writes a
 * position and a rotation to each visible bone it can match. The key chains are only read here, so
 * moving one of their bones changes the belt on the next update.
 */
#include "game/BeltManager.h"

#include <algorithm>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "game/PoseGeometry.h"

namespace {

using Geo = PoseGeometry;

engine::Node* DirectChild(const engine::Node& parent, const std::string& name) {
    for (const auto& c : parent.Children())
        if (c->name == name) return c.get();
    return nullptr;
}

std::vector<engine::Node*> ChildrenOf(const engine::Node* root) {
    std::vector<engine::Node*> out;
    if (!root) return out;
    for (const auto& c : root->Children()) out.push_back(c.get());
    return out;
}

} // namespace

void BeltManager::Start() {
    alpha = 0.0f;
    alphaUp = 0.0f;
    belt = DirectChild(*node, "A320_SeatBelt");
    beltUp = DirectChild(*node, "A320_SeatBelt_Up");
    beltUp2 = DirectChild(*node, "A320_SeatBelt_Up_2");
    beltMid = DirectChild(*node, "A320_SeatBelt_Mid");
    beltLow = DirectChild(*node, "A320_SeatBelt_Low");
    if (!belt || !beltUp || !beltUp2 || !beltMid || !beltLow)
        engine::Log::Error("BeltManager: \"" + node->name + "\" lacks one of the five belt chains");
    // A root that was not found yields an empty list, so a missing key shape makes the shortest
    // length 0 in Update and no bone is moved.
    belt_Child = ChildrenOf(belt);
    beltUp_Child = ChildrenOf(beltUp);
    beltUp2_Child = ChildrenOf(beltUp2);
    beltMid_Child = ChildrenOf(beltMid);
    beltLow_Child = ChildrenOf(beltLow);
}

void BeltManager::Update() {
    // The limited value is written back to the shared parameter, so other readers see it too, even
    // when this node has no visible belt.
    alpha = Geo::Clamp01(alpha);
    if (!belt) return;

    // The visible chain is walked as it is now; the key shapes as captured.
    std::size_t count = belt->ChildCount();
    const std::size_t shortest =
        std::min({beltUp_Child.size(), beltUp2_Child.size(), beltMid_Child.size(), beltLow_Child.size()});
    if (shortest < count) {
        if (!shortShapeLogged)
            engine::Log::Error("BeltManager: a key shape has fewer bones than the visible belt");
        shortShapeLogged = true;
        count = shortest;
    }

    for (std::size_t i = 0; i < count; ++i) {
        engine::Node* bone = belt->Child(i);
        glm::vec3 position;
        glm::quat rotation;
        // Each half of the range is stretched to a full 0 to 1 blend: alpha 0.25 gives t 0.5
        // between low and middle, and alpha 0.75 gives t 0.5 between middle and upper. At exactly
        // 0.5 the second branch starts with t 0 on the middle shape, so the halves join there.
        if (alpha < 0.5f) {
            const float t = 2.0f * alpha;
            position = Geo::Lerp(beltLow_Child[i]->GetPosition(), beltMid_Child[i]->GetPosition(), t);
            rotation = Geo::Blend(beltLow_Child[i]->GetRotation(), beltMid_Child[i]->GetRotation(), t);
        } else {
            const float t = 2.0f * (alpha - 0.5f);
            const glm::vec3 up = Geo::Lerp(beltUp_Child[i]->GetPosition(), beltUp2_Child[i]->GetPosition(), alphaUp);
            const glm::quat upRotation = Geo::Blend(beltUp_Child[i]->GetRotation(), beltUp2_Child[i]->GetRotation(), alphaUp);
            position = Geo::Lerp(beltMid_Child[i]->GetPosition(), up, t);
            rotation = Geo::Blend(beltMid_Child[i]->GetRotation(), upRotation, t);
        }
        bone->SetPosition(position);
        bone->SetRotation(rotation);
    }
}
