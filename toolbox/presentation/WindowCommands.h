#pragma once
// WindowCommands: window operations a scene's buttons can call.
#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/platform/Platform.h"

namespace ostrane::toolbox::windows {

class WindowCommands : public engine::Component {
public:
    void MinimizeWindow() { engine::Log::Info("Not implemented on this platform."); }
    void QuitApplication() { engine::Platform::Quit(); }
};

} // namespace ostrane::toolbox::windows
