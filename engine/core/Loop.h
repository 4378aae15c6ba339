#pragma once
// ---------------------------------------------------------------------------
// Loop: one frame of the game. Step(dt) runs, in order:
//   1. PollInput of every service;
//   2. fixed steps while the accumulator holds 0.02 s: FixedUpdate on every
//      enabled component, then PhysicsStep (which sends trigger notices);
//   3. Start (first frame of a component) and Update;
//   4. the timed step sequences whose wait has ended;
//   5. LateUpdate;
//   6. Render;
//   7. GuiPasses (which call CallOnGUI once per pass);
//   then deferred destruction and scene loads requested during the frame.
// ---------------------------------------------------------------------------
#include <vector>

#include "engine/core/FrameService.h"

namespace engine {

class Loop {
public:
    static void AddService(FrameService* service);
    static void RemoveService(FrameService* service);
    static void ClearServices();

    // One frame with frame time dt (seconds, before Time::timeScale).
    static void Step(float dt);

    // OnGUI on every enabled component of active nodes, in creation order.
    static void CallOnGUI();
    // Application notices forwarded to every component.
    static void NotifyPause(bool paused);
    static void NotifyFocus(bool focused);

    // Quit requested by the game (Application quit) or the window.
    static inline bool quitRequested = false;

    // Ends every scene and component and resets the clock (tests, shutdown).
    static void Shutdown();

private:
    static inline std::vector<FrameService*> services;
    static inline float accumulator = 0.0f;
};

} // namespace engine
