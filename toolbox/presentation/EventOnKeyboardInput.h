#pragma once
// EventOnKeyboardInput: fires onInputReceived in the frame its key goes down.
#include "engine/input/Input.h"
#include "toolbox/presentation/EventOnButtonInput.h"

namespace ostrane::toolbox {

class EventOnKeyboardInput : public EventOnButtonInput {
public:
    int keyCode = static_cast<int>(engine::Key::Escape);   // an engine::Key value

protected:
    bool UserProduceInput() override { return engine::Input::GetKeyDown(static_cast<engine::Key>(keyCode)); }
};

} // namespace ostrane::toolbox
