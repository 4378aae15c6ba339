/*
 * Puts every writable clock field back to its declared starting value, with timeScale at 1.
 */
#include "engine/core/Time.h"

namespace engine {

void Time::Reset() {
    time = 0.0;
    deltaTime = 0.0f;
    unscaledDeltaTime = 0.0f;
    fixedTime = 0.0;
    timeScale = 1.0f;
    levelLoadTime = 0.0;
    frameCount = 0;
    realtimeSinceStartup = 0.0;
    inFixedStep = false;
}

} // namespace engine
