#pragma once
// ---------------------------------------------------------------------------
// LookObject: turns its node towards `target` every frame (world up as up).
// ---------------------------------------------------------------------------
#include "engine/core/Component.h"

namespace ostrane::toolbox::camerasystem {

class LookObject : public engine::Component {
public:
    engine::Node* target = nullptr;
    void Update() override;
};

} // namespace ostrane::toolbox::camerasystem
