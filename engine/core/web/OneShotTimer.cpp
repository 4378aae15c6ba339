// The web build's OneShotTimer: the browser has no threads here, so the call
// comes from a browser timer (emscripten_set_timeout) on the main thread,
// between frames. The desktop backend is ../OneShotTimer.cpp.
#include "engine/core/OneShotTimer.h"

#include <emscripten/eventloop.h>

#include <unordered_map>

namespace engine {
namespace {

// The browser timer each armed OneShotTimer waits on.
std::unordered_map<const OneShotTimer*, long>& TimerIds() {
    static std::unordered_map<const OneShotTimer*, long> ids;
    return ids;
}

void ClearBrowserTimer(const OneShotTimer* timer) {
    auto& ids = TimerIds();
    if (auto it = ids.find(timer); it != ids.end()) {
        emscripten_clear_timeout(it->second);
        ids.erase(it);
    }
}

} // namespace

OneShotTimer::~OneShotTimer() {
    stopping = true;
    armed = false;
    pending = nullptr;
    ClearBrowserTimer(this);
}

void OneShotTimer::Arm(Clock::duration delay, std::function<void()> callback) {
    if (stopping) return;
    ClearBrowserTimer(this);
    pending = std::move(callback);
    due = Clock::now() + delay;
    armed = true;
    const double ms = std::chrono::duration<double, std::milli>(delay).count();
    TimerIds()[this] = emscripten_set_timeout(
        [](void* self) { static_cast<OneShotTimer*>(self)->Run(); }, ms > 0 ? ms : 0, this);
}

void OneShotTimer::Cancel() {
    armed = false;
    pending = nullptr;
    ClearBrowserTimer(this);
}

bool OneShotTimer::IsArmed() const {
    return armed;
}

void OneShotTimer::Run() {
    TimerIds().erase(this);
    if (!armed || stopping) return;
    std::function<void()> call = std::move(pending);
    pending = nullptr;
    armed = false;
    if (call) call();   // may Arm again
}

} // namespace engine
