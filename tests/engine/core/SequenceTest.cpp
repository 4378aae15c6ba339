// Timing rules of the coroutine sequences (documented in Sequence.h).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Loop.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"

using namespace engine;

namespace {
// Written by the coroutines and read by the tests. They are global, so SetUp clears them to keep
// one test's entries out of the next.
std::vector<std::string> log_;
std::vector<double> times;

class Host : public Component {};

// Leaves a mark on each side of the wait, so a test can tell whether it was reached, is still
// pending or has ended, and at what time.
Sequence Waits(double s) {
    log_.push_back("before");
    co_await WaitForSeconds(s);
    times.push_back(Time::time);
    log_.push_back("after");
}

Sequence Child() {
    log_.push_back("child start");
    co_await NextFrame();
    log_.push_back("child end");
}

// Awaiting Child() runs it to its end before the parent goes on, so the log shows how the two
// interleave.
Sequence Parent() {
    log_.push_back("parent start");
    co_await Child();
    log_.push_back("parent end");
}

struct SequenceTest : ::testing::Test {
    Host* host = nullptr;
    void SetUp() override {
        log_.clear();
        times.clear();
        SceneManager::SetActive(std::make_unique<Scene>("Test"));
        host = SceneManager::Active().CreateRoot("host")->AddComponent<Host>();
        // A frame of zero length takes the host through its first frame without moving the clock.
        Loop::Step(0.0f);
    }
    void TearDown() override { Loop::Shutdown(); }
};
} // namespace

TEST_F(SequenceTest, RunsAtOnceUpToTheFirstWait) {
    host->StartSequence(Waits(1.0));
    EXPECT_EQ(log_, std::vector<std::string>{"before"});
}

TEST_F(SequenceTest, WaitEndsAtTheFirstFrameAfterItsTime) {
    struct Case { double wait; float dt; int framesUntilResume; };
    const Case cases[] = {
        {0.0, 0.1f, 1},    // a zero wait resumes on the next frame
        {1.0, 0.25f, 4},   // reaches exactly 1.0 on the fourth frame
        {1.0, 0.3f, 4},    // 0.9 is not enough; 1.2 is
        {0.05, 1.0f, 1},
    };
    for (const auto& c : cases) {
        log_.clear();
        times.clear();
        // The clock runs on from case to case, so each wait is measured from its own start.
        const double start = Time::time;
        host->StartSequence(Waits(c.wait));
        int frames = 0;
        // The cap of 100 frames turns a wait that never ends into a failed check instead of a
        // hang.
        while (times.empty() && frames < 100) {
            Loop::Step(c.dt);
            ++frames;
        }
        EXPECT_EQ(frames, c.framesUntilResume) << "wait " << c.wait << " dt " << c.dt;
        ASSERT_FALSE(times.empty());
        // The small slack absorbs rounding from subtracting two accumulated times.
        EXPECT_GE(times[0] - start + 1e-9, c.wait);
    }
}

TEST_F(SequenceTest, AwaitedSequenceRunsAsAChild) {
    host->StartSequence(Parent());
    EXPECT_EQ(log_, (std::vector<std::string>{"parent start", "child start"}));
    Loop::Step(0.01f);
    // Both ends come in the same frame: the parent continues as soon as the child finishes,
    // without losing a frame.
    EXPECT_EQ(log_, (std::vector<std::string>{"parent start", "child start", "child end", "parent end"}));
}

TEST_F(SequenceTest, WaitUntilContinuesAtOnceWhenAlreadyTrue) {
    bool flag = true;
    auto seq = [&]() -> Sequence {
        co_await WaitUntil([&] { return flag; });
        log_.push_back("through");
        // Cleared between the two waits, so the first passes at once and the second has to
        // suspend.
        flag = false;
        co_await WaitUntil([&] { return flag; });
        log_.push_back("second");
    };
    host->StartSequence(seq());
    EXPECT_EQ(log_, std::vector<std::string>{"through"});
    Loop::Step(0.1f);
    EXPECT_EQ(log_.size(), 1u);
    flag = true;
    Loop::Step(0.1f);
    EXPECT_EQ(log_.back(), "second");
}

TEST_F(SequenceTest, StoppedOrOwnerlessSequencesNeverResume) {
    const auto id = host->StartSequence(Waits(0.0));
    EXPECT_TRUE(host->IsSequenceRunning(id));
    host->StopSequence(id);
    // A zero wait would resume on this very frame, so a single step is enough to show that the
    // stop worked.
    Loop::Step(0.1f);
    EXPECT_TRUE(times.empty());

    host->StartSequence(Waits(0.0));
    // Destroying the node takes the component with it, so host must not be used from here on.
    Destroy(host->node);
    Loop::Step(0.1f);
    Loop::Step(0.1f);
    EXPECT_TRUE(times.empty());
}

TEST_F(SequenceTest, SequencesPauseWhileTheNodeIsInactive) {
    host->StartSequence(Waits(0.0));
    host->node->SetActive(false);
    Loop::Step(0.1f);
    EXPECT_TRUE(times.empty());
    host->node->SetActive(true);
    Loop::Step(0.1f);
    // The wait was held, not dropped: it resumes once, after the node is active again.
    EXPECT_EQ(times.size(), 1u);
}
