#pragma once
// ---------------------------------------------------------------------------
// FramePacer: keeps a windowed run from drawing faster than the display can
// show. Vsync alone often does not hold (offscreen, software GL, some
// compositors), and then a static menu screen would be redrawn hundreds of
// times a second on every core it can get. After each frame the pacer
// sleeps (it never spins) until the frame's period has passed: a little
// under the display's refresh period, so a vsync that does hold is never
// slowed by it, or 1/60 s when the display's rate is unknown. A minimised
// or hidden window draws nothing and wakes ten times a second.
// ---------------------------------------------------------------------------
#include <chrono>

class FramePacer {
public:
    using Clock = std::chrono::steady_clock;

    static constexpr int defaultRate = 60;          // Hz, when the display does not say
    static constexpr double hiddenPeriod = 0.1;     // seconds between frames of a hidden window
    static constexpr double headroom = 1.04;        // paced a little faster than the display

    // Seconds a frame should take for a display of refreshRate Hz (0 or
    // less: unknown), visible or not.
    static double Period(int refreshRate, bool visible);
    // The instant to sleep until after a frame that began at frameStart.
    static Clock::time_point Deadline(Clock::time_point frameStart, int refreshRate, bool visible);
    // Sleeps until Deadline; returns at once when the frame took longer.
    static void Wait(Clock::time_point frameStart, int refreshRate, bool visible);
};
