#pragma once
// ---------------------------------------------------------------------------
// ShowFramerate: the frame rate in the top-left corner, counted over
// windows of just over one second (the frame that closes a window is
// counted in it). Placed on a scene node by hand while developing.
// ---------------------------------------------------------------------------
#include <cstdint>

#include "engine/core/Component.h"

class ShowFramerate : public engine::Component {
public:
    static inline std::int32_t lastFPS = 60;   // frames of the last completed window; 60 before the first closes

    float timeA = 0.0f;     // start of the counting window, seconds since the scene was loaded
    std::int32_t fps = 0;   // frames counted in the current window

    void Start() override;
    void Update() override;
    void OnGUI() override;
};
