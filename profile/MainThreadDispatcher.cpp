/*
 * Moves callables from other threads into a locked queue and runs them from the per-frame Update
 * of the object held in `instance`. Queue and flag are static, so work handed over before
 * Initialize waits for the first Update. Awake claims `instance` and OnDestroy releases it; a
 * second object stays idle.
 */
#include "profile/MainThreadDispatcher.h"

#include <exception>
#include <stdexcept>
#include <string>
#include <utility>

#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/SceneManager.h"

void MainThreadDispatcher::Initialize() {
    if (instance) return;
    engine::Node* node = engine::SceneManager::Active().CreateRoot("Dispatcher");
    node->AddComponent<MainThreadDispatcher>();
    node->DontDestroyOnLoad();
}

void MainThreadDispatcher::InvokeOnAppThread(std::function<void()> action) {
    if (!action) throw std::invalid_argument("action");
    std::lock_guard<std::mutex> guard(lock);
    queue.push_back(std::move(action));
    queued.store(true, std::memory_order_release);
}

void MainThreadDispatcher::Clear() {
    std::lock_guard<std::mutex> guard(lock);
    queue.clear();
    queued.store(false, std::memory_order_release);
}

void MainThreadDispatcher::Awake() {
    if (!instance) instance = this;
}

void MainThreadDispatcher::Drain() {
    while (queued.load(std::memory_order_acquire)) {
        std::function<void()> action;
        {
            std::lock_guard<std::mutex> guard(lock);
            if (queue.empty()) {
                queued.store(false, std::memory_order_release);
                break;
            }
            // Taken out before it runs: the action may itself call InvokeOnAppThread, which locks
            // the same non-recursive mutex, and one that throws has already left the queue, so the
            // next frame does not repeat it.
            action = std::move(queue.front());
            queue.pop_front();
            if (queue.empty()) queued.store(false, std::memory_order_release);
        }
        action();
    }
}

void MainThreadDispatcher::Update() {
    if (instance != this) return;
    try {
        Drain();
    } catch (const std::exception& e) {
        engine::Log::Error(std::string("main-thread dispatcher: an action failed: ") + e.what());
    } catch (...) {
        engine::Log::Error("main-thread dispatcher: an action failed");
    }
}

void MainThreadDispatcher::OnDestroy() {
    if (instance == this) instance = nullptr;
}
