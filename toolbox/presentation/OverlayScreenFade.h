#pragma once
// ---------------------------------------------------------------------------
// OverlayScreenFade: the fade colour on a quad it builds 0.5 in front of
// the camera it sits at (the overlay shader draws over everything). The
// shown opacity is the larger of the fade's own level and the interface
// fade (SetUIFade); the renderer is on only while it is above 0. Overlay
// fades measure real time and do not stop one another.
// ---------------------------------------------------------------------------
#include <memory>

#include "toolbox/presentation/ScreenFade.h"

namespace engine {
class Material;
class MeshRenderer;
} // namespace engine

namespace ostrane::toolbox {

class OverlayScreenFade : public ScreenFade {
public:
    float uiFadeAlpha = 0.0f;
    engine::MeshRenderer* fadeRenderer = nullptr;
    std::shared_ptr<engine::Material> fadeMaterial;
    bool isFading = false;
    float currentAlpha = 0.0f;

    engine::WaitForSeconds In(bool fadeVolume, float fadeTime) override;
    engine::WaitForSeconds Out(bool fadeVolume, float fadeTime) override;
    void FadeIn(float fadeTime);
    void FadeOut(float fadeTime);
    void SetFadeLevel(float level);
    void SetUIFade(float level);
    void OnLevelFinishedLoading(int level);

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    engine::Sequence Fade(float start, float end, float time);
    void Apply();
};

} // namespace ostrane::toolbox
