#include "menu/MainScreen.h"

void MainScreen::Show() {
    timer = -0.05f;
    inOut = Utility::Fader(0.0f, Utility::Fader::Directions::up, 1.0f);
    inOut.StartFading();
}

void MainScreen::Hide() {
    inOut = Utility::Fader(1.0f, Utility::Fader::Directions::down, 1.0f);
    inOut.StartFading();
}
