/*
 * Drives a frame by calling the registered services and the active components in fixed phases.
 * Step first advances the clock, then spends scaled time in fixed steps, and then runs the
 * per-frame phases. Destruction and scene loads come last, because the component snapshots rely on
 * nothing being freed earlier.
 */
#include "engine/core/Loop.h"

#include <algorithm>

#include "engine/core/Component.h"
#include "engine/core/Node.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"

namespace engine {

namespace {
// The list can grow while components run (AddComponent); each phase walks
// a snapshot. Nothing is freed inside a frame (Destroy and scene loads wait
// for its end), so the snapshot's pointers stay valid.
template <class F> void ForEachActive(F&& f) {
    const std::vector<Component*> snapshot = Component::All();
    for (Component* c : snapshot) {
        if (!c->IsActiveAndEnabled()) continue;
        f(c);
    }
}
} // namespace

void Loop::AddService(FrameService* s) {
    if (std::find(services.begin(), services.end(), s) == services.end()) services.push_back(s);
}
void Loop::RemoveService(FrameService* s) { services.erase(std::remove(services.begin(), services.end(), s), services.end()); }
void Loop::ClearServices() { services.clear(); }

void Loop::Step(float dt) {
    SceneManager::SetInFrame(true);
    ++Time::frameCount;
    Time::unscaledDeltaTime = dt;
    Time::realtimeSinceStartup += dt;
    const float scaled = dt * Time::timeScale;
    Time::time += scaled;
    Time::deltaTime = scaled;

    for (auto* s : services) s->PollInput();

    accumulator += scaled;
    // The small tolerance lets a sum that rounding left just under one step still count. With 0.02
    // steps, an accumulator of 0.05 runs two and carries 0.01 to the next frame.
    while (accumulator >= Time::fixedDeltaTime - 1e-6f) {
        accumulator -= Time::fixedDeltaTime;
        Time::inFixedStep = true;
        Time::fixedTime += Time::fixedDeltaTime;
        // Code in FixedUpdate and PhysicsStep reads the fixed step through deltaTime; the frame's
        // own value is put back afterwards for Update.
        const float frameDelta = Time::deltaTime;
        Time::deltaTime = Time::fixedDeltaTime;
        ForEachActive([](Component* c) {
            // A component gets no FixedUpdate before its Start, which comes later in the frame.
            if (c->started) c->FixedUpdate();
        });
        for (auto* s : services) s->PhysicsStep(Time::fixedDeltaTime);
        Time::deltaTime = frameDelta;
        Time::inFixedStep = false;
    }
    // The tolerance above can leave a tiny negative remainder.
    if (accumulator < 0.0f) accumulator = 0.0f;

    for (auto* s : services) s->PreUpdate();

    ForEachActive([](Component* c) {
        if (!c->started) {
            c->started = true;
            c->Start();
        }
        c->Update();
    });

    // Sequences of components whose node is inactive pause with them.
    ForEachActive([](Component* c) { c->ResumeSequences(); });

    ForEachActive([](Component* c) {
        // A component added during Update is in this new snapshot but has not started, so its
        // first LateUpdate waits for the next frame.
        if (c->started) c->LateUpdate();
    });

    for (auto* s : services) s->Render();
    for (auto* s : services) s->GuiPasses();

    // The flush happens while the frame flag is still set, so a Destroy call made from OnDestroy
    // is queued instead of starting a nested flush.
    SceneManager::FlushDestroyed();
    SceneManager::SetInFrame(false);
    SceneManager::ApplyPendingLoad();
    for (auto* s : services) s->EndFrame();
}

void Loop::CallOnGUI() {
    ForEachActive([](Component* c) {
        if (c->started) c->OnGUI();
    });
}

void Loop::NotifyPause(bool paused) {
    ForEachActive([paused](Component* c) { c->OnApplicationPause(paused); });
}

void Loop::NotifyFocus(bool focused) {
    ForEachActive([focused](Component* c) { c->OnApplicationFocus(focused); });
}

void Loop::Shutdown() {
    SceneManager::Reset();
    accumulator = 0.0f;
    quitRequested = false;
    Time::Reset();
}

} // namespace engine
