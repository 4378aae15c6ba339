/*
 * Drives one quad's opacity from two levels: sequences started by the fade methods write
 * currentAlpha once per frame, SetUIFade writes uiFadeAlpha, and both end in Apply, which updates
 * colour and visibility together. Awake must have built the material and renderer before anything
 * can be seen. In and Out start the overlay fade and then leave the returned wait to ScreenFade.
 */
#include "toolbox/presentation/OverlayScreenFade.h"

#include <algorithm>

#include "engine/core/Node.h"
#include "engine/core/Time.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"

namespace ostrane::toolbox {

void OverlayScreenFade::Awake() {
    ScreenFade::Awake();
    fadeMaterial = std::make_shared<engine::Material>(engine::ShaderKind::Overlay, m_fadeColor);
    auto mesh = std::make_shared<engine::Mesh>();
    // A half-width of 1.5 at distance 0.5 reaches atan(3), about 71 degrees, to each side of the
    // view axis.
    mesh->vertices = {{-1.5f, -1.5f, 0.5f}, {1.5f, -1.5f, 0.5f}, {-1.5f, 1.5f, 0.5f}, {1.5f, 1.5f, 0.5f}};
    mesh->triangles = {0, 2, 1, 2, 3, 1};
    mesh->normals.assign(4, glm::vec3(0, 0, -1));
    mesh->uv = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    mesh->MarkChanged();
    fadeRenderer = node->AddComponent<engine::MeshRenderer>();
    fadeRenderer->mesh = mesh;
    fadeRenderer->material = fadeMaterial;
    fadeRenderer->enabled = false;
}

void OverlayScreenFade::Start() {
    if (!fadeOnStart) SetFadeLevel(0.0f);
    ScreenFade::Start();
}

void OverlayScreenFade::OnDestroy() {
    // The node's components are being ended in turn, so the renderer is not
    // removed here; it is switched off and lets go of its mesh.
    if (fadeRenderer && !fadeRenderer->destroyed) {
        fadeRenderer->enabled = false;
        fadeRenderer->mesh.reset();
    }
    fadeRenderer = nullptr;
    fadeMaterial.reset();
    ScreenFade::OnDestroy();
}

void OverlayScreenFade::Apply() {
    const float a = std::max(currentAlpha, uiFadeAlpha);
    isFading = a > 0.0f;
    // Without a material, before Awake or after OnDestroy, the levels and isFading still change
    // but nothing is drawn.
    if (!fadeMaterial) return;
    fadeMaterial->color = glm::vec4(glm::vec3(m_fadeColor), a);
    if (fadeRenderer) {
        fadeRenderer->material = fadeMaterial;
        fadeRenderer->enabled = isFading;
    }
}

void OverlayScreenFade::SetFadeLevel(float level) {
    currentAlpha = level;
    Apply();
}

void OverlayScreenFade::SetUIFade(float level) {
    uiFadeAlpha = std::clamp(level, 0.0f, 1.0f);
    Apply();
}

engine::Sequence OverlayScreenFade::Fade(float start, float end, float time) {
    float elapsed = 0.0f;
    while (elapsed < time) {
        elapsed += engine::Time::unscaledDeltaTime;
        // The clamp makes the last step land exactly on the end value: for 0 to 1 over 2 seconds,
        // 0.5 elapsed gives 0.25 and 2.1 elapsed gives 1.
        currentAlpha = start + (end - start) * std::clamp(elapsed / time, 0.0f, 1.0f);
        Apply();
        co_await engine::NextFrame();
    }
}

void OverlayScreenFade::FadeIn(float t) { StartSequence(Fade(1.0f, 0.0f, t)); }
void OverlayScreenFade::FadeOut(float t) { StartSequence(Fade(0.0f, 1.0f, t)); }
void OverlayScreenFade::OnLevelFinishedLoading(int) { StartSequence(Fade(1.0f, 0.0f, m_fadeTime)); }

engine::WaitForSeconds OverlayScreenFade::In(bool fadeVolume, float t) {
    // On an inactive node no sequence is started, yet the caller still gets the base class's wait.
    if (node->ActiveInHierarchy()) FadeIn(Resolve(t));
    return ScreenFade::In(fadeVolume, t);
}

engine::WaitForSeconds OverlayScreenFade::Out(bool fadeVolume, float t) {
    if (node->ActiveInHierarchy()) FadeOut(Resolve(t));
    return ScreenFade::Out(fadeVolume, t);
}

} // namespace ostrane::toolbox
