// The browser: the control is offered while the page may enter full screen
// and is not in it; its area goes to the page (Module.altuvoFullscreen in
// platform.js), whose tap listener makes the request inside the gesture.
#include "engine/platform/FullScreenRequest.h"

#include <emscripten/emscripten.h>

namespace {
EM_JS(int, altuvo_fullscreen_offered, (), {
    var d = document;
    var enabled = d.fullscreenEnabled || d.webkitFullscreenEnabled;
    var active = d.fullscreenElement || d.webkitFullscreenElement;
    return enabled && !active ? 1 : 0;
});
EM_JS(void, altuvo_fullscreen_arm, (float x, float y, float w, float h), {
    if (Module.altuvoFullscreen) Module.altuvoFullscreen.arm(x, y, w, h);
});
} // namespace

namespace engine {

bool FullScreenRequest::Offered() { return offerEverywhere || altuvo_fullscreen_offered() != 0; }

void FullScreenRequest::Arm(const Area& area) {
    armed = area;
    altuvo_fullscreen_arm(area.x, area.y, area.width, area.height);
}

void FullScreenRequest::Disarm() {
    if (!armed) return;
    armed.reset();
    altuvo_fullscreen_arm(0.0f, 0.0f, 0.0f, 0.0f);
}

} // namespace engine
