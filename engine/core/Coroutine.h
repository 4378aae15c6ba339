#pragma once
// ---------------------------------------------------------------------------
// The coroutine library types under one name, engine::coro, for every
// build: the standard <coroutine> where the C++ library has it, otherwise
// the same types from <experimental/coroutine> (the web toolchain's
// library), which the compiler accepts for C++20 coroutines too.
// ---------------------------------------------------------------------------
#if __has_include(<coroutine>)
#include <coroutine>
namespace engine::coro {
using std::coroutine_handle;
using std::suspend_always;
using std::suspend_never;
} // namespace engine::coro
#else
#include <experimental/coroutine>
namespace engine::coro {
using std::experimental::coroutine_handle;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
} // namespace engine::coro
#endif
