// Frame pacing of window runs: a little faster than the display, 60 Hz when
// its rate is unknown, ten frames a second while hidden, and a sleep (not a
// busy wait) that ends at the deadline.
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>

#include "app/altuvo/FramePacer.h"

namespace {

TEST(FramePacer, PeriodFollowsTheDisplay) {
    struct Case {
        int rate;
        bool visible;
        double period;
    };
    for (const Case& c : {Case{60, true, 1.0 / (60 * FramePacer::headroom)}, Case{144, true, 1.0 / (144 * FramePacer::headroom)},
                          Case{0, true, 1.0 / (60 * FramePacer::headroom)}, Case{-1, true, 1.0 / (60 * FramePacer::headroom)},
                          Case{60, false, 0.1}})
        EXPECT_DOUBLE_EQ(FramePacer::Period(c.rate, c.visible), c.period) << c.rate << (c.visible ? " visible" : " hidden");
}

TEST(FramePacer, SleepsUntilTheDeadlineWithoutSpinning) {
    const auto start = FramePacer::Clock::now();
    const std::clock_t cpu = std::clock();
    FramePacer::Wait(start, 0, false);   // 0.1 s
    const double waited = std::chrono::duration<double>(FramePacer::Clock::now() - start).count();
    const double busy = static_cast<double>(std::clock() - cpu) / CLOCKS_PER_SEC;
    EXPECT_GE(waited, 0.099);
    EXPECT_LT(busy, 0.05) << "the wait used the CPU";

    // A frame that took longer than its period does not wait at all.
    const auto late = FramePacer::Clock::now() - std::chrono::seconds(1);
    const auto before = FramePacer::Clock::now();
    FramePacer::Wait(late, 60, true);
    EXPECT_LT(std::chrono::duration<double>(FramePacer::Clock::now() - before).count(), 0.005);
}

} // namespace
