#pragma once
// ---------------------------------------------------------------------------
// UIScreenFade: fades a full-screen image of the retained interface through
// the CanvasGroup on the same node, with a smooth step; it measures game
// time while the time scale is exactly 1, real time otherwise. Fading out
// enables the image and makes the group catch the pointer; a finished
// fade-in disables the image again.
// ---------------------------------------------------------------------------
#include "toolbox/presentation/ScreenFade.h"

namespace engine {
class CanvasGroup;
class Image;
} // namespace engine

namespace ostrane::toolbox {

class UIScreenFade : public ScreenFade {
public:
    engine::CanvasGroup* canvasGroup = nullptr;
    engine::Image* image = nullptr;

    engine::WaitForSeconds In(bool fadeVolume, float fadeTime) override;
    engine::WaitForSeconds Out(bool fadeVolume, float fadeTime) override;
    void Awake() override;
    bool Fading() const { return fade != 0 && IsSequenceRunning(fade); }

private:
    engine::Sequence Fade(float duration, float start, float end);
    engine::SequenceId fade = 0;
};

} // namespace ostrane::toolbox
