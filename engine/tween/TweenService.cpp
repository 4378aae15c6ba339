/*
 * Passes each frame's game and real time to the tweens; destruction drops them all.
 */
#include "engine/tween/TweenService.h"

#include "engine/core/Time.h"
#include "engine/tween/Tween.h"

namespace engine {

TweenService::~TweenService() { Tween::Reset(); }

void TweenService::PreUpdate() { Tween::Advance(Time::deltaTime, Time::unscaledDeltaTime); }

} // namespace engine
