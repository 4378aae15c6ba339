#pragma once
// ---------------------------------------------------------------------------
// EventOnGenericButtonInput: every frame fires onButtonDown when
// ButtonDownInput() says so, then onButtonUp when ButtonUpInput() does. With
// editorOnly it exists only in development runs (--editor): elsewhere it
// removes itself when created.
// ---------------------------------------------------------------------------
#include "engine/core/Component.h"
#include "engine/core/EventList.h"
#include "engine/core/Node.h"
#include "engine/platform/Platform.h"

namespace ostrane::toolbox {

class EventOnGenericButtonInput : public engine::Component {
public:
    bool editorOnly = false;
    engine::EventList<> onButtonDown;
    engine::EventList<> onButtonUp;

    void Awake() override {
        if (editorOnly && !engine::Platform::isEditor) engine::Destroy(this);
    }
    void Update() override {
        CheckInput(ButtonDownInput(), onButtonDown);
        CheckInput(ButtonUpInput(), onButtonUp);
    }
    static void CheckInput(bool value, const engine::EventList<>& eventToCall) {
        if (value) eventToCall.Invoke();
    }

protected:
    virtual bool ButtonDownInput() = 0;
    virtual bool ButtonUpInput() = 0;
};

} // namespace ostrane::toolbox
