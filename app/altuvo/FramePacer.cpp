/*
 * Derives a frame's length from the display's rate and sleeps away whatever the frame left of it.
 */
#include "app/altuvo/FramePacer.h"

#include <thread>

double FramePacer::Period(int refreshRate, bool visible) {
    if (!visible) return hiddenPeriod;
    const int rate = refreshRate > 0 ? refreshRate : defaultRate;
    // At 60 Hz this is 1 / 62.4, about 16.03 ms, against the display's 16.67 ms.
    return 1.0 / (static_cast<double>(rate) * headroom);
}

FramePacer::Clock::time_point FramePacer::Deadline(Clock::time_point frameStart, int refreshRate, bool visible) {
    return frameStart + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(Period(refreshRate, visible)));
}

void FramePacer::Wait(Clock::time_point frameStart, int refreshRate, bool visible) {
    const Clock::time_point deadline = Deadline(frameStart, refreshRate, visible);
    if (Clock::now() < deadline) std::this_thread::sleep_until(deadline);
}
