#pragma once
// ---------------------------------------------------------------------------
// FrameService: how a platform module (input, physics, renderer, GUI, audio,
// web requests) takes part in a frame. Loop::Step calls the phases of every
// registered service in registration order; each phase is optional.
// ---------------------------------------------------------------------------
namespace engine {

class FrameService {
public:
    virtual ~FrameService() = default;
    virtual void PollInput() {}                  // 1. window events or scripted input
    virtual void PhysicsStep(float /*dt*/) {}    // 2. one fixed step, after FixedUpdate; sends trigger notices
    virtual void PreUpdate() {}                  //    before Update (web requests are polled here)
    virtual void Render() {}                     // 6. the 3D view
    virtual void GuiPasses() {}                  // 7. layout, event and repaint passes (Loop::CallOnGUI)
    virtual void EndFrame() {}                   //    after scene changes and destruction
};

} // namespace engine
