#pragma once
// EventOnKeyButtonInput: onButtonDown in the frame its key goes down,
// onButtonUp in the frame it comes back up.
#include "engine/input/Input.h"
#include "toolbox/presentation/EventOnGenericButtonInput.h"

namespace ostrane::toolbox {

class EventOnKeyButtonInput : public EventOnGenericButtonInput {
public:
    int keyCode = static_cast<int>(engine::Key::Space);   // an engine::Key value

protected:
    bool ButtonDownInput() override { return engine::Input::GetKeyDown(static_cast<engine::Key>(keyCode)); }
    bool ButtonUpInput() override { return engine::Input::GetKeyUp(static_cast<engine::Key>(keyCode)); }
};

} // namespace ostrane::toolbox
