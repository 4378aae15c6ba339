#pragma once
// ---------------------------------------------------------------------------
// EventOnButtonInput: fires onInputReceived in every frame UserProduceInput()
// says so. With editorOnly it exists only in development runs (--editor):
// elsewhere it removes itself when created.
// ---------------------------------------------------------------------------
#include "engine/core/Component.h"
#include "engine/core/EventList.h"
#include "engine/core/Node.h"
#include "engine/platform/Platform.h"

namespace ostrane::toolbox {

class EventOnButtonInput : public engine::Component {
public:
    bool editorOnly = false;
    engine::EventList<> onInputReceived;

    void Awake() override {
        if (editorOnly && !engine::Platform::isEditor) engine::Destroy(this);
    }
    void Update() override {
        if (UserProduceInput()) onInputReceived.Invoke();
    }

protected:
    virtual bool UserProduceInput() = 0;
};

} // namespace ostrane::toolbox
