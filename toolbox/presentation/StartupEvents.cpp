/*
 * Both startup hooks go through InvokeEvent, which fires a list now or after delay, subject to
 * allowInvoke.
 */
#include "toolbox/presentation/StartupEvents.h"

#include "engine/core/Node.h"
#include "engine/platform/Platform.h"
#include "engine/tween/Tween.h"

namespace ostrane::toolbox {

bool StartupEvents::allowInvoke() const {
    if (!IsActiveAndEnabled()) return false;
    switch (environment) {
    case Environment::All: return true;
    case Environment::Editor: return engine::Platform::isEditor;
    case Environment::Build: return !engine::Platform::isEditor;
    }
    return false;
}

void StartupEvents::InvokeEvent(const engine::EventList<>& list) {
    if (delay != 0.0f) {
        // The delayed call keeps a pointer, so list must outlive the delay. allowInvoke is asked
        // when the call fires, so a component disabled in the meantime fires nothing.
        const engine::EventList<>* l = &list;
        engine::Tween::DelayedCall(delay, [this, l] {
            if (allowInvoke()) l->Invoke();
        }, {.owner = node});
        return;
    }
    if (allowInvoke()) list.Invoke();
}

void StartupEvents::Awake() { InvokeEvent(onAwake); }
void StartupEvents::Start() { InvokeEvent(onStart); }

} // namespace ostrane::toolbox
