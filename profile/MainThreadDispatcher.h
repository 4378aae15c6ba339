#pragma once
// ---------------------------------------------------------------------------
// MainThreadDispatcher: how code on another thread hands work to the main
// thread, where every scene and GUI call must happen.
//
//   MainThreadDispatcher::InvokeOnAppThread([=] { SceneConsole::Log(text); });   // any thread
//
// The queue is touched only under its lock; `queued` (an atomic flag written
// under the lock) lets the main thread skip the lock on frames with nothing
// to do. Every frame the main thread takes the actions one at a time and
// runs each outside the lock, oldest first, until the queue is empty - also
// the ones that running actions hand over, so those run in the same frame.
// An action that throws ends the frame's draining; the failure is reported
// in the log and the actions behind it run on the next frame.
//
// One dispatcher lives for the whole run on a node named "Dispatcher" that
// survives scene loads; the app creates it before the first scene.
// ---------------------------------------------------------------------------
#include <atomic>
#include <deque>
#include <functional>
#include <mutex>

#include "engine/core/Component.h"

class MainThreadDispatcher : public engine::Component {
public:
    static inline MainThreadDispatcher* instance = nullptr;   // the live dispatcher

    // Creates the dispatcher's node when there is none (idempotent).
    static void Initialize();

    // Any thread. An empty action throws std::invalid_argument("action") and
    // nothing is queued.
    static void InvokeOnAppThread(std::function<void()> action);

    // Drops whatever is queued (tests).
    static void Clear();

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

protected:
    // Runs the queued actions; an action's exception leaves this call.
    virtual void Drain();

private:
    static inline std::mutex lock;
    static inline std::deque<std::function<void()>> queue;
    static inline std::atomic<bool> queued = false;   // the queue may hold work
};
