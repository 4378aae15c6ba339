#pragma once
// ---------------------------------------------------------------------------
// AnalyticsInitializer: starts the app services once per run so their
// analytics collect; however many of these objects are created, the start
// happens once. A failed start is logged and analytics stay off for the run.
// Once started and signed in it records the "gameStarted" event (version
// and platform), the one event the services collect on their own.
// ---------------------------------------------------------------------------
#include "engine/core/Component.h"
#include "engine/core/Sequence.h"

namespace ostrane::stagio {

class AnalyticsInitializer : public engine::Component {
public:
    static inline bool initialized = false;   // the start was asked for in this run

    void Start() override;

private:
    engine::Sequence StartServices();
};

} // namespace ostrane::stagio
