#pragma once
// ---------------------------------------------------------------------------
// TweenOptions: how a tween runs (see Tween.h).
// ---------------------------------------------------------------------------
#include <functional>

namespace engine {

class Node;

struct TweenOptions {
    float delay = 0.0f;                  // seconds before the tween starts
    bool unscaledTime = false;           // real time instead of game time
    Node* owner = nullptr;               // ends with this node (Scale binds its node anyway)
    std::function<void()> onComplete;
};

} // namespace engine
