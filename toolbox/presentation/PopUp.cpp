/*
 * Grows and shrinks the node with tweens, where the end of each tween drives the next step:
 * growing ends in onComplete, which clears popping and may schedule Hide, and shrinking ends in
 * deactivating the node. With the default times and autoHide, a pop is full size at 0.35 s, starts
 * to shrink at 1.35 s and is off at 1.6 s.
 */
#include "toolbox/presentation/PopUp.h"

#include "engine/core/Node.h"
#include "engine/tween/Tween.h"

namespace ostrane::toolbox {

using engine::Tween;

glm::vec3 PopUp::startScale() {
    Initialize();
    return m_startScale;
}

void PopUp::Initialize() {
    if (initialized) return;
    m_startScale = node->localScale;
    initialized = true;
}

void PopUp::Awake() {
    // The scale must be recorded before it is set to zero, or the node would grow back to nothing.
    Initialize();
    if (startHided) node->localScale = glm::vec3(0.0f);
    onComplete.AddListener([this] {
        popping = false;
        if (autoHide) Tween::DelayedCall(hideDelay, [this] { Hide(); }, {.owner = node});
    });
    // Becoming enabled includes being created active.
    if (automatic && (instant == Instant::OnAwake || instant == Instant::OnEnable)) Pop();
}

void PopUp::Start() {
    if (automatic && instant == Instant::OnStart) Pop();
}

void PopUp::OnEnable() {
    if (automatic && instant == Instant::OnEnable) Pop();
}

void PopUp::Pop() {
    // Nothing in this class clears popped, so without multiple only the first call shows the node.
    if (popped && !multiple) return;
    if (!node->ActiveInHierarchy()) node->SetActive(true);
    popping = true;
    popped = true;
    if (IsActiveAndEnabled()) onPopUp.Invoke();
    node->localScale = glm::vec3(0.0f);
    // Also drops a scheduled auto-hide, which is owned by the node.
    Tween::Cancel(node);
    Tween::Scale(node, startScale(), m_easeInDuration, easeIn,
                 {.delay = m_delay, .onComplete = [this] { onComplete.Invoke(); }});
}

void PopUp::Hide() {
    if (!IsActiveAndEnabled()) return;
    Tween::Scale(node, glm::vec3(0.0f), m_easeOutDuration, easeOut, {.onComplete = [this] {
                     onHided.Invoke();
                     node->SetActive(false);
                 }});
}

void PopUp::HideAndPop() {
    Hide();
    Tween::DelayedCall(m_easeOutDuration, [this] { Pop(); }, {.owner = node});
}

void PopUp::OnDestroy() { Tween::Cancel(node); }

} // namespace ostrane::toolbox
