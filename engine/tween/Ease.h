#pragma once
// ---------------------------------------------------------------------------
// Ease: the standard easing equations, by the names scene files use (JSON
// integers in this order). Tween::Evaluate gives their value at a progress.
// ---------------------------------------------------------------------------
namespace engine {

enum class Ease : int {
    Linear = 0,
    InQuad = 1, OutQuad = 2, InOutQuad = 3,
    InCubic = 4, OutCubic = 5, InOutCubic = 6,
    InQuart = 7, OutQuart = 8, InOutQuart = 9,
    InQuint = 10, OutQuint = 11, InOutQuint = 12,
    InSine = 13, OutSine = 14, InOutSine = 15,
    InExpo = 16, OutExpo = 17, InOutExpo = 18,
    InCirc = 19, OutCirc = 20, InOutCirc = 21,
    InBack = 22, OutBack = 23, InOutBack = 24,      // overshoot
    InElastic = 25, OutElastic = 26, InOutElastic = 27,
    InBounce = 28, OutBounce = 29, InOutBounce = 30,
};

} // namespace engine
