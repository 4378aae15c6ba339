#pragma once
// EventOnTap: fires onInputReceived in the frame the primary pointer goes down.
#include "engine/core/Component.h"
#include "engine/core/EventList.h"
#include "engine/input/Input.h"

namespace ostrane::toolbox {

class EventOnTap : public engine::Component {
public:
    engine::EventList<> onInputReceived;
    void Update() override {
        if (engine::Input::GetMouseButtonDown(0)) onInputReceived.Invoke();
    }
};

} // namespace ostrane::toolbox
