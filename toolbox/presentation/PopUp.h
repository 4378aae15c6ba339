#pragma once
// ---------------------------------------------------------------------------
// PopUp: a node that shows itself by growing from nothing to the scale it
// had when initialised, and goes away by shrinking (then deactivates).
// Tweens and delayed calls are bound to the node and end with it.
// ---------------------------------------------------------------------------
#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/EventList.h"
#include "engine/tween/Ease.h"

namespace ostrane::toolbox {

class PopUp : public engine::Component {
public:
    enum class Instant : int { OnAwake = 0, OnEnable = 1, OnStart = 2 };

    float m_delay = 0.0f;             // seconds before growing
    float m_easeInDuration = 0.35f;   // seconds
    float m_easeOutDuration = 0.25f;  // seconds
    bool multiple = true;
    engine::Ease easeIn = engine::Ease::OutBack;
    engine::Ease easeOut = engine::Ease::InQuad;
    bool startHided = true;
    bool automatic = false;
    Instant instant = Instant::OnAwake;
    bool autoHide = false;
    float hideDelay = 1.0f;           // seconds
    engine::EventList<> onPopUp, onComplete, onHided;
    bool popped = false;
    glm::vec3 m_startScale{1.0f};
    bool initialized = false;
    bool popping = false;

    glm::vec3 startScale();
    void startScale(glm::vec3 s) { m_startScale = s; }

    void Initialize();
    void Pop();
    void Hide();
    void HideAndPop();

    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    void OnEnable() override;
};

} // namespace ostrane::toolbox
