#pragma once
// EventOnKeyboardInput: fires onInputReceived in the frame its key goes down.
#include "engine/core/Component.h"
#include "engine/core/EventList.h"
#include "engine/input/Input.h"

namespace ostrane::toolbox {

class EventOnKeyboardInput : public engine::Component {
public:
    int keyCode = static_cast<int>(engine::Key::Escape);   // an engine::Key value
    engine::EventList<> onInputReceived;
    void Update() override {
        if (engine::Input::GetKeyDown(static_cast<engine::Key>(keyCode))) onInputReceived.Invoke();
    }
};

} // namespace ostrane::toolbox
