#pragma once
// ---------------------------------------------------------------------------
// CanvasGroup: opacity and interactivity of an element and everything below
// it. Alphas multiply down the tree; a group that is not interactable makes
// its buttons ignore the pointer; a group that does not block raycasts lets
// the pointer through its elements to whatever lies behind.
// ---------------------------------------------------------------------------
#include "engine/core/Component.h"

namespace engine {

class CanvasGroup : public Component {
public:
    float alpha = 1.0f;          // 0..1
    bool interactable = true;
    bool blocksRaycasts = true;
};

} // namespace engine
