/*
 * Scales the recorded screen size and remembers the applied scale in static state, so setters in
 * later scenes build on the first size and not on one already reduced.
 */
#include "toolbox/presentation/ResolutionSetter.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/platform/Screen.h"

namespace ostrane::toolbox {

void ResolutionSetter::SetResolution(float s) {
    const int w = static_cast<int>(static_cast<float>(originalWidth) * s);
    const int h = static_cast<int>(static_cast<float>(originalHeight) * s);
    // From 1920x1080, 0.5 gives 960x540, while 0.0005 truncates to 0x0 and is refused. Before
    // SaveOriginalValues the originals are 0, so any finite scale is refused too.
    if (!(w > 0 && h > 0)) {
        engine::Log::Error("ResolutionSetter: the scale " + std::to_string(s) + " leaves no pixel of " +
                           std::to_string(originalWidth) + "x" + std::to_string(originalHeight) + "; resolution kept");
        return;
    }
    engine::Screen::SetResolution(w, h, true);
    settedScale = s;
}

void ResolutionSetter::SetTargetFramerate(int rate) { engine::Screen::targetFrameRate = rate; }

void ResolutionSetter::SaveOriginalValues() {
    if (originalValuesSaved) return;
    originalWidth = engine::Screen::width();
    originalHeight = engine::Screen::height();
    originalValuesSaved = true;
}

void ResolutionSetter::ResetClassState() {
    settedScale = 1.0f;
    originalValuesSaved = false;
    originalWidth = 0;
    originalHeight = 0;
}

void ResolutionSetter::Awake() { SaveOriginalValues(); }

void ResolutionSetter::Start() {
    // The scale is compared with the static settedScale, but the frame rate is applied each time.
    if (scale != settedScale) SetResolution(scale);
    SetTargetFramerate(targetFramerate);
}

} // namespace ostrane::toolbox
