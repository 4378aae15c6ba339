#pragma once
// ---------------------------------------------------------------------------
// ScreenFade: covers the screen with a colour ("Out", the sound ramps to
// silence) and lifts it again ("In"). The base keeps the timing, the events
// and the volume ramps (AudioListener::volume, by real time); derived fades
// draw the cover (OverlayScreenFade: a quad before the camera; UIScreenFade:
// a full-screen image of the retained interface).
// In and Out return a wait of the fade time in game time, for a caller's
// timed sequence: co_await fade->Out(true, -1);
// ---------------------------------------------------------------------------
#include <memory>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/EventList.h"
#include "engine/core/Sequence.h"

namespace ostrane::toolbox {

class ScreenFade : public engine::Component {
public:
    static constexpr float DEFAULT_FADE_TIME = -1.0f;   // stands for m_fadeTime

    float m_fadeTime = 0.5f;                            // seconds
    glm::vec4 m_fadeColor{0.01f, 0.01f, 0.01f, 1.0f};
    bool fadeOnStart = true;
    engine::EventList<> onFadeIn, onFadeOut;
    bool parentIsNotDestructible = false;
    bool isOut = false;

    float fadeTime() const { return m_fadeTime; }
    void fadeTime(float t) { m_fadeTime = t; }
    glm::vec4 fadeColor() const { return m_fadeColor; }
    void fadeColor(glm::vec4 c) { m_fadeColor = c; }

    virtual engine::WaitForSeconds In(bool fadeVolume, float fadeTime);
    virtual engine::WaitForSeconds Out(bool fadeVolume, float fadeTime);
    void SetAudio(float duration, float startVolume, float finalVolume);

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

protected:
    float Resolve(float t) const { return t == DEFAULT_FADE_TIME ? m_fadeTime : t; }
    void StartFade();

private:
    engine::SequenceId audioRamp = 0;
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
};

} // namespace ostrane::toolbox
