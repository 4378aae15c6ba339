#pragma once
// ---------------------------------------------------------------------------
// FrameDriver: who calls the frames of a windowed run. On the desktop a
// plain loop (each frame paced by the window's swap); in the browser the
// page's animation frame calls one frame per display refresh and the
// program's main returns to the browser in between.
//
//   FrameDriver::Run([] { step(); return !done; }, [] { cleanUp(); });
//
// frame returns false to stop; then finish runs once. On the desktop Run
// returns after finish; in the browser it never returns (main's stack is
// given up to the browser's event loop), so nothing after the call runs.
// ---------------------------------------------------------------------------
#include <functional>

namespace engine {

class FrameDriver {
public:
    static void Run(std::function<bool()> frame, std::function<void()> finish);
};

} // namespace engine
