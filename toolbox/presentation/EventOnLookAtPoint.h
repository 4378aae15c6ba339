#pragma once
// ---------------------------------------------------------------------------
// EventOnLookAtPoint: events on a subject looking at a target, i.e. the
// angle between the subject's forward axis and the direction to the target
// being at most `minAngle` degrees: onStartLook and onStopLook when that
// changes, onLook every frame while it holds. The state starts as looking,
// so a subject that does not look at the start fires onStopLook once.
// ---------------------------------------------------------------------------
#include <string>

#include "engine/core/Component.h"
#include "engine/core/EventList.h"

namespace ostrane::toolbox::camerasystem {

class EventOnLookAtPoint : public engine::Component {
public:
    engine::Node* subject = nullptr;
    engine::Node* target = nullptr;
    float minAngle = 20.0f;   // degrees
    engine::EventList<> onStartLook, onLook, onStopLook;
    bool m_isLooking = false;
    bool previousLookingState = true;

    bool isLooking() const { return m_isLooking; }
    void Prin(const std::string& msg);
    void Update() override;
};

} // namespace ostrane::toolbox::camerasystem
