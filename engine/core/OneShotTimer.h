#pragma once
// ---------------------------------------------------------------------------
// OneShotTimer: calls a function once, on the timer's own thread, after a
// delay. Arm again (also from inside the callback) for another call; a new
// Arm replaces a pending one. Destroying the timer cancels what is pending
// and waits for a running callback to end, so the callback may use its
// owner's members as long as the owner destroys the timer first.
//
//   engine::OneShotTimer timer;
//   timer.Arm(std::chrono::minutes(9), [this] { Renew(); });
// ---------------------------------------------------------------------------
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace engine {

class OneShotTimer {
public:
    using Clock = std::chrono::steady_clock;

    OneShotTimer() = default;
    ~OneShotTimer();
    OneShotTimer(const OneShotTimer&) = delete;
    OneShotTimer& operator=(const OneShotTimer&) = delete;

    void Arm(Clock::duration delay, std::function<void()> callback);
    // Drops a pending call (a running callback finishes).
    void Cancel();
    bool IsArmed() const;

private:
    void Run();

    mutable std::mutex mutex;
    std::condition_variable wake;
    std::function<void()> pending;
    Clock::time_point due{};
    bool armed = false;
    bool stopping = false;
    std::thread thread;
};

} // namespace engine
