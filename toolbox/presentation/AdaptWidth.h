#pragma once
// ---------------------------------------------------------------------------
// AdaptWidth: keeps a panel's width (or a node's scale) in step with the
// width of a reference rectangle, every frame.
// ---------------------------------------------------------------------------
#include "engine/core/Component.h"
#include "engine/core/EventList.h"

namespace engine {
class Node;
class RectTransform;
} // namespace engine

namespace ostrane::uisystem {

class AdaptWidth : public engine::Component {
public:
    enum class AdaptType : int { Width = 0, Scale = 1 };
    enum class FactorType : int { Percent = 0, FixedValue = 1 };

    AdaptType adaptType = AdaptType::Width;
    engine::Node* referenceRect = nullptr;
    engine::Node* scaleTransform = nullptr;
    FactorType factorType = FactorType::Percent;
    float scaleFactor = 0.8f;
    float fixedValue = 0.0f;
    float maxWidth = 500.0f;
    float factor = 1.0f;
    engine::EventList<float> onChange;
    engine::RectTransform* m_targetTransform = nullptr;
    float lastWidth = -1.0f;

    engine::RectTransform* targetTransform();
    void targetTransform(engine::RectTransform* t) { m_targetTransform = t; }

    void Resize();
    void InvokeChange();
    void Update() override { Resize(); }
};

} // namespace ostrane::uisystem
