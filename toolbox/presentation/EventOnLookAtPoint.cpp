/*
 * Turns an angle measured each frame into start and stop events by comparing it with the state
 * kept from the previous frame.
 */
#include "toolbox/presentation/EventOnLookAtPoint.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Node.h"

namespace ostrane::toolbox::camerasystem {

void EventOnLookAtPoint::Prin(const std::string& msg) { engine::Log::Info(msg); }

void EventOnLookAtPoint::Update() {
    if (!subject || !target) return;
    const glm::vec3 f = subject->Forward();
    const glm::vec3 to = target->GetPosition() - subject->GetPosition();
    float angle = 0.0f;
    const float lf = glm::length(f), lt = glm::length(to);
    // A zero forward axis or coinciding nodes leave the angle at 0, which counts as looking; the
    // clamp keeps rounding from giving acos a value beyond 1, which would yield NaN.
    if (lf > 1e-6f && lt > 1e-6f)
        angle = glm::degrees(std::acos(std::clamp(glm::dot(f, to) / (lf * lt), -1.0f, 1.0f)));
    m_isLooking = angle <= minAngle;
    if (m_isLooking != previousLookingState) {
        if (m_isLooking) onStartLook.Invoke();
        else onStopLook.Invoke();
        previousLookingState = m_isLooking;
    }
    if (m_isLooking) onLook.Invoke();
}

} // namespace ostrane::toolbox::camerasystem
