#pragma once
// EventOnTap: fires onInputReceived in the frame the primary pointer goes down.
#include "engine/input/Input.h"
#include "toolbox/presentation/EventOnButtonInput.h"

namespace ostrane::toolbox {

class EventOnTap : public EventOnButtonInput {
protected:
    bool UserProduceInput() override { return engine::Input::GetMouseButtonDown(0); }
};

} // namespace ostrane::toolbox
