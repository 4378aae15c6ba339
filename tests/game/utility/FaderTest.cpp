// Fader: runs, ends, modalities, restarts and the eased readings.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "game/Utility.h"

using Fader = Utility::Fader;
using Dir = Fader::Directions;
using Mode = Fader::Modality;

namespace {

// One table row: a fader, the way it is started, and what it should read after each step. The two
// fields at the end are compared once, after the last Update.
struct FaderRun {
    const char* name;
    Fader fader;
    std::function<void(Fader&)> start;   // how the run is begun (may do nothing)
    float dt;                            // seconds per Update
    // The length of this list also sets how many times Update is called. Repeating the last value,
    // as in the first row, checks that a finished fader stays where it is.
    std::vector<float> values;           // value after each Update
    bool fadingAfter;
    Dir directionAfter;
};

void CheckRun(const FaderRun& run) {
    SCOPED_TRACE(run.name);
    // The row is const and Update changes the fader, so the run works on a copy.
    Fader f = run.fader;
    run.start(f);
    for (std::size_t i = 0; i < run.values.size(); ++i) {
        f.Update(run.dt);
        EXPECT_NEAR(f.GetValue(), run.values[i], 1e-5f) << "after update " << i + 1;
    }
    EXPECT_EQ(f.IsFading(), run.fadingAfter);
    EXPECT_EQ(f.GetDirection(), run.directionAfter);
}

const auto kStart = [](Fader& f) { f.StartFading(); };
// CheckRun calls start in every row, and calling an empty std::function throws. Rows that must
// stay idle therefore pass a lambda that does nothing.
const auto kNothing = [](Fader&) {};

} // namespace

TEST(FaderTest, RunsEndAndTurnAsTheirModalitySays) {
    // Each Update moves the value by dt / duration, so 0.5 s of a 2 s fade adds 0.25. Whatever
    // overshoots an end is dropped, not carried over: looping up from 0.75 by 0.5 reads 0, not
    // 0.25, and ping-pong reads exactly 1 before it turns.
    const std::vector<FaderRun> runs = {
        {"once up in half-second steps stays idle at 1", Fader(0, Dir::up, 2), kStart, 0.5f,
         {0.25f, 0.5f, 0.75f, 1.0f, 1.0f}, false, Dir::up},
        {"an idle fader ignores even a huge step", Fader(0.3f, Dir::down, 1), kNothing, 100.0f, {0.3f, 0.3f},
         false, Dir::down},
        {"once up: a step longer than the run ends exactly at 1", Fader(0, Dir::up, 1), kStart, 5.0f, {1.0f},
         false, Dir::up},
        {"once down: a step longer than the run ends exactly at 0", Fader(1, Dir::down, 1), kStart, 5.0f,
         {0.0f}, false, Dir::down},
        {"loop up reads 0 right after reaching 1", Fader(0.75f, Dir::up, 1, Mode::Loop), kStart, 0.5f,
         {0.0f, 0.5f}, true, Dir::up},
        {"loop down reads 1 right after reaching 0", Fader(0.25f, Dir::down, 1, Mode::Loop), kStart, 0.5f,
         {1.0f, 0.5f}, true, Dir::down},
        {"ping-pong turns at both ends and keeps running", Fader(0.75f, Dir::up, 1, Mode::PingPong), kStart,
         0.5f, {1.0f, 0.5f, 0.0f, 0.5f}, true, Dir::up},
        {"ping-pong at 1 heads down", Fader(0.75f, Dir::up, 1, Mode::PingPong), kStart, 0.5f, {1.0f}, true,
         Dir::down},
        {"StartFading() resumes from the current value", Fader(0.6f, Dir::up, 1), kStart, 0.2f, {0.8f}, true,
         Dir::up},
        {"StartFading(direction) turns and resumes", Fader(0.6f, Dir::up, 1),
         [](Fader& f) { f.StartFading(Dir::down); }, 0.2f, {0.4f}, true, Dir::down},
        {"StartFading(value, direction, duration) sets all three", Fader(0, Dir::up, 1),
         [](Fader& f) { f.StartFading(0.9f, Dir::down, 4); }, 1.0f, {0.65f}, true, Dir::down},
        {"StartNew restarts from the constructor's start value, keeping the later direction and duration",
         Fader(0.2f, Dir::up, 1),
         [](Fader& f) {
             // This call changes value, direction and duration, but StartNew takes back only the
             // value, to the constructor's 0.2. The fade still runs down over 3 s, so each 0.3 s
             // step takes off 0.1 and the second one ends the run at 0.
             f.StartFading(0.5f, Dir::down, 3);
             f.StartNew();
         },
         0.3f, {0.1f, 0.0f}, false, Dir::down},
        {"Invert turns the direction and runs", Fader(0.5f, Dir::up, 1), [](Fader& f) { f.Invert(); }, 0.25f,
         {0.25f}, true, Dir::down},
        {"Invert of a fader going down turns it up", Fader(0.5f, Dir::down, 1), [](Fader& f) { f.Invert(); },
         0.25f, {0.75f}, true, Dir::up},
        {"StopFading keeps the value", Fader(0, Dir::up, 1),
         [](Fader& f) {
             f.StartFading();
             // The value reaches 0.4 before the stop. CheckRun then updates by another 0.4 s,
             // which would give 0.8 if the fader were still running.
             f.Update(0.4f);
             f.StopFading();
         },
         0.4f, {0.4f}, false, Dir::up},
        {"a zero duration jumps to the end instead of going NaN", Fader(0, Dir::up, 0), kStart, 0.0f, {1.0f},
         false, Dir::up},
        {"SetDuration changes the speed of a running fader", Fader(0, Dir::up, 1),
         [](Fader& f) {
             // The 4 replaces the constructor's duration of 1, and StartFading without arguments
             // keeps it, so one second adds 0.25.
             f.SetDuration(4);
             f.StartFading();
         },
         1.0f, {0.25f}, true, Dir::up},
    };
    for (const auto& run : runs) CheckRun(run);
}

TEST(FaderTest, DefaultAndDurationConstructorsStartIdleAtZeroGoingUp) {
    // The one-argument constructor takes a duration, not a start value, so Fader(3.0f) still
    // begins at 0.
    for (const Fader& f : {Fader(), Fader(3.0f)}) {
        EXPECT_FALSE(f.IsFading());
        EXPECT_EQ(f.GetValue(), 0.0f);
        EXPECT_EQ(f.GetDirection(), Dir::up);
    }
    EXPECT_EQ(Fader().GetDuration(), 1.0f);
    EXPECT_EQ(Fader(3.0f).GetDuration(), 3.0f);
    // Once modality: a default fader that reaches 1 stops there.
    Fader f;
    f.StartNew();
    // Two seconds is twice the default duration. A looping fader would read 0 here and a ping-pong
    // one would still be running, so stopping at 1 shows the Once modality.
    f.Update(2.0f);
    EXPECT_EQ(f.GetValue(), 1.0f);
    EXPECT_FALSE(f.IsFading());
}

TEST(FaderTest, StartIfNewStartsOnlyAFaderThatNeverMoved) {
    Fader fresh;
    fresh.StartIfNew();
    EXPECT_TRUE(fresh.IsFading());

    Fader finished(0, Dir::up, 1);
    finished.StartFading();
    finished.Update(1.0f);
    // If the fader were still running at this point, the check after StartIfNew could not tell who
    // had started it, so the test stops here.
    ASSERT_FALSE(finished.IsFading());
    finished.StartIfNew();
    EXPECT_FALSE(finished.IsFading()) << "stopped at 1";

    Fader paused(0, Dir::up, 1);
    paused.StartFading();
    paused.Update(0.4f);
    paused.StopFading();
    paused.StartIfNew();
    EXPECT_FALSE(paused.IsFading()) << "paused at 0.4";

    // This fader has never run, yet StartIfNew refuses it because its value is not 0. Code that
    // uses another start value has to call StartFading or StartNew.
    Fader idleAtHalf(0.5f, Dir::up, 1);
    idleAtHalf.StartIfNew();
    EXPECT_FALSE(idleAtHalf.IsFading()) << "idle at a start value other than 0";
}

// The expected numbers follow (1 - cos(pi * value)) / 2. The 2 s duration makes each step 0.25, so
// the plain values 0.25, 0.5, 0.75 and 1 read 0.1464, 0.5, 0.8536 and 1: slow at both ends and
// fastest in the middle.
TEST(FaderTest, CosValueEasesTheRunInAndOut) {
    Fader f(0, Dir::up, 2);
    EXPECT_NEAR(f.GetCosValue(), 0.0f, 1e-6f);
    f.StartFading();
    for (float expected : {0.1464f, 0.5f, 0.8536f, 1.0f}) {
        f.Update(0.5f);
        EXPECT_NEAR(f.GetCosValue(), expected, 1e-4f) << "at " << f.GetValue();
    }
}

TEST(FaderTest, SinValueIsABumpClampedToTheUnitRange) {
    struct Case {
        // The expected result is sin(pi * value) * multiplier, limited to 0 to 1. A value of 0.25
        // gives 0.70711, and half of that with multiplier 0.5. Multiplier 3 at the peak is cut to
        // 1, and negative multipliers end at 0.
        float value, multiplier, expected;
    } cases[] = {
        {0.0f, 1.0f, 0.0f},   {1.0f, 1.0f, 0.0f},   {0.5f, 1.0f, 1.0f},    {0.25f, 1.0f, 0.70711f},
        {0.25f, 0.5f, 0.35355f}, {0.5f, 3.0f, 1.0f}, {0.25f, -1.0f, 0.0f}, {0.5f, -0.2f, 0.0f},
    };
    for (const Case& c : cases) {
        // The fader is never started: the reading depends only on the current value, so the
        // constructor's start value is enough.
        const Fader f(c.value, Dir::up, 1);
        EXPECT_NEAR(f.GetSinValue(c.multiplier), c.expected, 1e-4f) << c.value << " x " << c.multiplier;
    }
}
