#pragma once
// ---------------------------------------------------------------------------
// AttPermissionRequest: where a platform that asks the player's permission
// for ad tracking would ask it. This platform asks nothing.
// ---------------------------------------------------------------------------
#include "engine/core/Component.h"

namespace ostrane::stagio::ads {

class AttPermissionRequest : public engine::Component {
public:
    void Awake() override {}
};

} // namespace ostrane::stagio::ads
