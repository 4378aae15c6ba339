// Work handed to the main thread from a real background thread: order,
// actions that hand over more work, a failing action, and the lock-free
// idle frame. Also built under ThreadSanitizer by tools/test.sh.
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Loop.h"
#include "engine/core/Node.h"
#include "engine/core/SceneManager.h"
#include "profile/MainThreadDispatcher.h"

namespace {

class Dispatcher : public ::testing::Test {
protected:
    // A plain vector without a lock, which works only as long as the recorded actions run on the
    // thread that also reads it. offMain is atomic because it is raised in exactly the case where
    // that rule is broken.
    std::vector<std::string> ran;   // main thread only
    std::thread::id mainThread = std::this_thread::get_id();
    std::atomic<int> offMain{0};

    void SetUp() override {
        // The dispatcher is reached through statics that outlive a test, so each test clears it
        // before initialising and again after the loop has shut down.
        MainThreadDispatcher::Clear();
        MainThreadDispatcher::Initialize();
        ASSERT_NE(MainThreadDispatcher::instance, nullptr);
    }
    void TearDown() override {
        engine::Loop::Shutdown();
        MainThreadDispatcher::Clear();
    }
    // The returned action keeps a pointer to the fixture and its own copy of the name, so it must
    // not run after the test object is gone.
    std::function<void()> Record(std::string name) {
        return [this, name] {
            if (std::this_thread::get_id() != mainThread) ++offMain;
            ran.push_back(name);
        };
    }
    // Hands the actions over from a background thread and waits for it.
    static void FromThread(std::vector<std::function<void()>> actions) {
        std::thread worker([actions = std::move(actions)] {
            for (const auto& a : actions) MainThreadDispatcher::InvokeOnAppThread(a);
        });
        // Joining here means every action has been handed over before the test goes on, so the
        // next Step has the full list in front of it.
        worker.join();
    }
};

TEST_F(Dispatcher, ActionsFromABackgroundThreadRunInTheNextFrameInOrder) {
    FromThread({Record("a"), Record("b"), Record("c")});
    EXPECT_TRUE(ran.empty());   // nothing runs on the handing thread
    engine::Loop::Step(1.0f / 60.0f);
    EXPECT_EQ(ran, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(offMain.load(), 0);
    // A second frame shows that actions are taken off the queue when they run and do not repeat.
    engine::Loop::Step(1.0f / 60.0f);
    EXPECT_EQ(ran.size(), 3u);
}

TEST_F(Dispatcher, AnActionHandedOverByAnActionRunsInTheSameFrame) {
    FromThread({[this] {
        ran.push_back("outer");
        // This hands over work while the dispatcher is in the middle of running an action. Holding
        // an ordinary mutex across the action would hang here, and draining only a snapshot of the
        // queue would delay "inner" by a frame.
        MainThreadDispatcher::InvokeOnAppThread(Record("inner"));
    }});
    engine::Loop::Step(1.0f / 60.0f);
    EXPECT_EQ(ran, (std::vector<std::string>{"outer", "inner"}));
}

TEST_F(Dispatcher, AFailingActionLeavesTheOnesBehindItForTheNextFrame) {
    FromThread({Record("before"), [] { throw std::runtime_error("broken"); }, Record("after")});
    engine::Loop::Step(1.0f / 60.0f);
    EXPECT_EQ(ran, (std::vector<std::string>{"before"}));
    // The failing action is gone from the queue by now. Had it stayed at the front, it would throw
    // again and "after" would never run.
    engine::Loop::Step(1.0f / 60.0f);
    EXPECT_EQ(ran, (std::vector<std::string>{"before", "after"}));
}

TEST_F(Dispatcher, AnEmptyActionIsAnArgumentErrorNamingActionAndQueuesNothing) {
    try {
        MainThreadDispatcher::InvokeOnAppThread(nullptr);
        FAIL() << "no error";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "action");
    }
    engine::Loop::Step(1.0f / 60.0f);
    EXPECT_TRUE(ran.empty());
}

TEST_F(Dispatcher, ManyThreadsAtOnceLoseNothingWhileTheMainThreadDrains) {
    constexpr int threads = 4, each = 500;
    // Counts finished actions up to 4 * 500 = 2000. A lost action would keep the loop below from
    // ending, so that error shows as a hang, not as a failed check.
    std::atomic<int> done{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([&done] {
            for (int i = 0; i < each; ++i) MainThreadDispatcher::InvokeOnAppThread([&done] { ++done; });
        });
    while (done.load() < threads * each) engine::Loop::Step(1.0f / 60.0f);
    for (auto& w : workers) w.join();
    // One more frame after all workers have ended would expose an action that was queued or run
    // twice, as the count would then pass 2000.
    engine::Loop::Step(1.0f / 60.0f);
    EXPECT_EQ(done.load(), threads * each);
}

TEST_F(Dispatcher, OneDispatcherSurvivesSceneLoads) {
    MainThreadDispatcher* first = MainThreadDispatcher::instance;
    // SetUp has already initialised the dispatcher, so this second call must keep the existing
    // one.
    MainThreadDispatcher::Initialize();
    EXPECT_EQ(MainThreadDispatcher::instance, first);
    EXPECT_EQ(first->GetNode().name, "Dispatcher");
    EXPECT_TRUE(first->GetNode().SurvivesSceneLoads());
    engine::SceneManager::LoadScene("Empty");
    EXPECT_EQ(MainThreadDispatcher::instance, first);
}

} // namespace
