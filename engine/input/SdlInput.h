#pragma once
// ---------------------------------------------------------------------------
// SdlInput: the window's events as Input state, once a frame (PollInput).
// Mouse, fingers, keys (the phone's back button as Escape), typed text,
// window size and display density; closing the window requests the quit;
// focus and background notices reach the components. Text input (and the
// IME) is on only while the GUI asks for it (Input::textInputRequested).
// Without an SDL video subsystem it does nothing, so headless runs may keep
// it registered.
// ---------------------------------------------------------------------------
#include "engine/core/FrameService.h"

namespace engine {

class SdlInput : public FrameService {
public:
    void PollInput() override;
};

} // namespace engine
