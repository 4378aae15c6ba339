/*
 * Calls frame until it returns false, then finish, if set.
 */
#include "engine/platform/FrameDriver.h"

namespace engine {

void FrameDriver::Run(std::function<bool()> frame, std::function<void()> finish) {
    while (frame()) {
    }
    if (finish) finish();
}

} // namespace engine
