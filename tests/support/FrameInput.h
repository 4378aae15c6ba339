#pragma once
// Feeds one frame's input at the start of that frame, as a window would:
// set `next` before a Loop::Step and it runs in that frame's input phase.
#include <functional>

#include "engine/core/FrameService.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"

struct FrameInput : engine::FrameService {
    std::function<void()> next;
    void PollInput() override {
        engine::Input::BeginFrame(engine::Time::frameCount);
        if (next) next();
        next = nullptr;
    }
};
