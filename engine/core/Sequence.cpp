/*
 * Drives coroutines that wait for time, frames, conditions or other sequences. An awaitable stores
 * its condition in the promise, or a child sequence there, and Step polls it and resumes the
 * coroutine once the wait is over. The Sequence object owns the coroutine frame and destroys it.
 */
#include "engine/core/Sequence.h"

#include <exception>

#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace engine {

// After logging, the coroutine goes to its final suspend point and counts as done, so a parent
// awaiting it continues normally.
void Sequence::promise_type::unhandled_exception() noexcept {
    try {
        std::rethrow_exception(std::current_exception());
    } catch (const std::exception& e) {
        Log::Error(std::string("sequence stopped by an exception: ") + e.what());
    } catch (...) {
        Log::Error("sequence stopped by an unknown exception");
    }
}

Sequence& Sequence::operator=(Sequence&& o) noexcept {
    if (this != &o) {
        if (handle) handle.destroy();
        handle = std::exchange(o.handle, {});
        id = o.id;
        stopped = o.stopped;
    }
    return *this;
}

Sequence::~Sequence() {
    if (handle) handle.destroy();
}

bool Sequence::Step() {
    if (Done()) return true;
    auto& p = handle.promise();
    // A finished child falls through to the resume below, so the parent goes on in the same call.
    if (p.child) {
        if (!p.child->Step()) return false;
        p.child.reset();
    } else if (p.ready && !p.ready()) {
        return false;
    }
    // Cleared before resuming, because the coroutine may store its next wait during resume.
    p.ready = nullptr;
    handle.resume();
    return Done();
}

void Sequence::await_suspend(coro::coroutine_handle<promise_type> parent) {
    // The parent's promise takes over the awaited sequence, so destroying the parent also destroys
    // its child.
    parent.promise().child = std::make_unique<Sequence>(std::move(*this));
}

void WaitForSeconds::await_suspend(Sequence::Handle h) const {
    const double until = Time::time + seconds;
    const auto frame = Time::frameCount;
    // The small tolerance keeps sums of float frame times from missing the
    // frame that reaches the wait's end.
    h.promise().ready = [until, frame] { return Time::frameCount > frame && Time::time + 1e-9 >= until; };
}

void NextFrame::await_suspend(Sequence::Handle h) const {
    const auto frame = Time::frameCount;
    h.promise().ready = [frame] { return Time::frameCount > frame; };
}

} // namespace engine
