#pragma once
// ForceWindowMode: on its first frame the game leaves full screen for a
// maximised window.
#include "engine/core/Component.h"
#include "engine/platform/Screen.h"

namespace ostrane::toolbox {

class ForceWindowMode : public engine::Component {
public:
    void Start() override { engine::Screen::SetFullScreenMode(engine::Screen::FullScreenMode::MaximizedWindow); }
};

} // namespace ostrane::toolbox
