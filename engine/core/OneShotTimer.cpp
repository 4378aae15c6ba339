/*
 * Runs a single pending callback on a worker thread that the first Arm starts and later ones
 * reuse. Arm, Cancel and the destructor change the shared state under the mutex and then wake the
 * worker, which looks at that state again.
 */
#include "engine/core/OneShotTimer.h"

namespace engine {

OneShotTimer::~OneShotTimer() {
    {
        std::lock_guard lock(mutex);
        stopping = true;
        armed = false;
        pending = nullptr;
    }
    wake.notify_all();
    if (thread.joinable()) {
        if (thread.get_id() == std::this_thread::get_id()) thread.detach();   // destroyed by its own callback
        else thread.join();
    }
}

void OneShotTimer::Arm(Clock::duration delay, std::function<void()> callback) {
    {
        std::lock_guard lock(mutex);
        if (stopping) return;
        pending = std::move(callback);
        due = Clock::now() + delay;
        armed = true;
        if (!thread.joinable()) thread = std::thread([this] { Run(); });
    }
    wake.notify_all();
}

void OneShotTimer::Cancel() {
    {
        std::lock_guard lock(mutex);
        armed = false;
        pending = nullptr;
    }
    wake.notify_all();
}

bool OneShotTimer::IsArmed() const {
    std::lock_guard lock(mutex);
    return armed;
}

void OneShotTimer::Run() {
    std::unique_lock lock(mutex);
    while (!stopping) {
        if (!armed) {
            wake.wait(lock);
            continue;
        }
        if (wake.wait_until(lock, due) == std::cv_status::timeout || Clock::now() >= due) {
            // The wait released the mutex, so a Cancel or a new Arm may have come in; a later due
            // time sends the loop back to waiting.
            if (!armed || stopping || Clock::now() < due) continue;
            std::function<void()> call = std::move(pending);
            pending = nullptr;
            armed = false;
            // The callback runs unlocked so that it can call Arm or Cancel without deadlock.
            lock.unlock();
            if (call) call();
            lock.lock();
        }
    }
}

} // namespace engine
