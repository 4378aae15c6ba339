#pragma once
// WindowScreen: the desktop window as the engine's Screen (resolution and
// full-screen mode asked for by scene components).
#include "engine/platform/Screen.h"

namespace engine {
class Window;
}

class WindowScreen : public engine::Screen::Backend {
public:
    explicit WindowScreen(engine::Window& window) : window(window) {}
    int Width() const override;
    int Height() const override;
    void SetSize(int width, int height) override;
    void SetMode(engine::Screen::FullScreenMode mode) override;

private:
    engine::Window& window;
};
