#pragma once
// ---------------------------------------------------------------------------
// ScreenShoter: a marker component without behaviour; scenes may carry it.
// ---------------------------------------------------------------------------
#include "engine/core/Component.h"

class ScreenShoter : public engine::Component {};
