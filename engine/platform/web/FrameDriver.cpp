#include "engine/platform/FrameDriver.h"

#include <emscripten/emscripten.h>

namespace engine {

namespace {
struct Driver {
    std::function<bool()> frame;
    std::function<void()> finish;
};

void OneFrame(void* user) {
    auto* d = static_cast<Driver*>(user);
    if (d->frame()) return;
    emscripten_cancel_main_loop();
    if (d->finish) d->finish();
    delete d;
}
} // namespace

void FrameDriver::Run(std::function<bool()> frame, std::function<void()> finish) {
    // fps 0: the browser's animation frame; simulate an endless loop so
    // main's locals stay valid for the frames.
    emscripten_set_main_loop_arg(&OneFrame, new Driver{std::move(frame), std::move(finish)}, 0, 1);
}

} // namespace engine
