#pragma once
// ---------------------------------------------------------------------------
// TweenService: advances every tween once a frame, before Update.
// ---------------------------------------------------------------------------
#include "engine/core/FrameService.h"

namespace engine {

class TweenService : public FrameService {
public:
    ~TweenService() override;
    void PreUpdate() override;
};

} // namespace engine
