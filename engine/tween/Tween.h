#pragma once
// ---------------------------------------------------------------------------
// Tween: tweening of node scales and free values with easing curves, and
// delayed calls. The interpolation and the easing equations are tweeny's
// (libtweeny-dev), kept behind this interface.
//
//   engine::Tween::Scale(node, glm::vec3(1), 0.35f, engine::Ease::OutBack,
//                        {.delay = 0.1f, .onComplete = [this] { Done(); }});
//   engine::Tween::Value(0, 1, 0.5f, engine::Ease::InOutSine, [](float v) { ... });
//   engine::Tween::DelayedCall(1.0f, [this] { Hide(); }, {.owner = node});
//   engine::Tween::Cancel(node);              // every tween bound to node
//
// Tweens advance once a frame before Update (TweenService, a frame service),
// by game time, or by real time with unscaledTime. A tween writes its value
// in every frame it runs, its end value in the frame it completes, then calls
// onComplete. A tween bound to a node (the node of Scale, or owner) ends
// without completing when the node is destroyed or Cancel(node) is called.
// ---------------------------------------------------------------------------
#include <cstdint>
#include <functional>

#include <glm/glm.hpp>

#include "engine/tween/Ease.h"
#include "engine/tween/TweenOptions.h"

namespace engine {

class Node;

class Tween {
public:
    using Id = std::uint64_t;   // 0 is never a tween

    using Options = TweenOptions;

    // The eased progress of ease at t in [0, 1] (clamped): 0 at 0, 1 at 1.
    static float Evaluate(Ease ease, float t);
    // from + (to - from) * Evaluate(ease, t), computed by tweeny.
    static float Interpolate(Ease ease, float from, float to, float t);

    static Id Scale(Node* node, glm::vec3 to, float duration, Ease ease, Options options = {});
    static Id Value(float from, float to, float duration, Ease ease, std::function<void(float)> onUpdate,
                    Options options = {});
    static Id DelayedCall(float delay, std::function<void()> call, Options options = {});

    // Ends tweens without completing them; the number ended.
    static int Cancel(Node* node);
    static bool Cancel(Id id);
    static bool IsRunning(Id id);
    static int RunningCount();
    static int CountOn(const Node* node);

    // One frame: dt of game time, unscaledDt of real time.
    static void Advance(float dt, float unscaledDt);
    static void Reset();   // drops every tween (tests, shutdown)
};

} // namespace engine
