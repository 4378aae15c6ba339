#pragma once
// ---------------------------------------------------------------------------
// StartupEvents: fires scene event lists when its object is created
// (onAwake) and on its first frame (onStart), optionally `delay` seconds
// later (a delayed call bound to the node), only in a development run
// (Editor), only in a build (Build), or always.
// ---------------------------------------------------------------------------
#include "engine/core/Component.h"
#include "engine/core/EventList.h"

namespace ostrane::toolbox {

class StartupEvents : public engine::Component {
public:
    enum class Environment : int { All = 0, Editor = 1, Build = 2 };

    Environment environment = Environment::All;
    float delay = 0.0f;   // seconds
    engine::EventList<> onAwake, onStart;

    bool allowInvoke() const;
    void InvokeEvent(const engine::EventList<>& list);

    void Awake() override;
    void Start() override;
};

} // namespace ostrane::toolbox
