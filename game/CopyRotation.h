#pragma once
// ---------------------------------------------------------------------------
// CopyRotation: keeps its node's world rotation equal to another node's,
// every frame.
// ---------------------------------------------------------------------------
#include "engine/core/Component.h"

namespace engine {
class Node;
}

class CopyRotation : public engine::Component {
public:
    engine::Node* target = nullptr;          // scene: the node to follow; nothing happens without one
    engine::Node* transformLink = nullptr;   // its own node, remembered when it wakes

    void Awake() override;
    void Update() override;
};
