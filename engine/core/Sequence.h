#pragma once
// ---------------------------------------------------------------------------
// Sequence: a timed step sequence written as a C++20 coroutine.
//
//   engine::Sequence Blink() {
//       co_await engine::WaitForSeconds(1);
//       ...
//   }
//   StartSequence(Blink());
//
// Rules (tested in tests/engine/core):
// - a sequence runs at once, inside the call that creates it, up to its
//   first wait;
// - WaitForSeconds(s) resumes in the sequence phase of the first later frame
//   whose game time is at least s past the wait; a wait of 0 s resumes on
//   the next frame;
// - NextFrame() resumes on the next frame;
// - WaitUntil(pred) continues at once when pred() already holds, otherwise
//   in the first frame whose sequence phase finds it true;
// - co_await on another Sequence runs that one as a child and continues when
//   it has finished (in the same phase);
// - a sequence belongs to the component that started it and ends with it.
//
// GCC 12 destroys a closure temporary inside a co_await expression twice.
// A predicate written inline in `co_await WaitUntil(...)` may therefore
// capture only references, pointers and `this`; one that captures owning
// values (a shared_ptr, a string) must be a named awaitable first:
//   auto done = engine::WaitUntil([op] { return op->isDone; });
//   co_await done;
// ---------------------------------------------------------------------------
#include "engine/core/Coroutine.h"
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

namespace engine {

using SequenceId = std::uint64_t;

class Sequence {
public:
    struct promise_type {
        std::function<bool()> ready;        // the current wait; empty when running
        std::unique_ptr<Sequence> child;    // a sequence being awaited
        Sequence get_return_object() {
            return Sequence(coro::coroutine_handle<promise_type>::from_promise(*this));
        }
        coro::suspend_never initial_suspend() noexcept { return {}; }
        coro::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept;
    };
    using Handle = coro::coroutine_handle<promise_type>;

    Sequence() = default;
    explicit Sequence(Handle h) : handle(h) {}
    Sequence(Sequence&& o) noexcept : handle(std::exchange(o.handle, {})), id(o.id), stopped(o.stopped) {}
    Sequence& operator=(Sequence&& o) noexcept;
    ~Sequence();

    bool Done() const { return !handle || handle.done(); }
    // Resumes the coroutine when its wait has ended; returns Done().
    bool Step();

    // Awaiting a sequence runs it as a child of the awaiting one.
    bool await_ready() const noexcept { return Done(); }
    void await_suspend(coro::coroutine_handle<promise_type> parent);
    void await_resume() const noexcept {}

private:
    Handle handle{};

public:
    SequenceId id = 0;
    bool stopped = false;
};

// --- Awaitables ---------------------------------------------------------

struct WaitForSeconds {
    double seconds;
    explicit WaitForSeconds(double s) : seconds(s) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Sequence::Handle h) const;
    void await_resume() const noexcept {}
};

struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Sequence::Handle h) const;
    void await_resume() const noexcept {}
};

struct WaitUntil {
    std::function<bool()> predicate;
    explicit WaitUntil(std::function<bool()> p) : predicate(std::move(p)) {}
    bool await_ready() const { return predicate(); }
    void await_suspend(Sequence::Handle h) const { h.promise().ready = predicate; }
    void await_resume() const noexcept {}
};

} // namespace engine
