#pragma once
// ---------------------------------------------------------------------------
// Eyes: turns two eye bones along `lookRef`'s forward direction with small
// random glances, and blinks at random pauses by tweening one blend shape of
// the face mesh (`blinkRange`: x open, y closed). `arousal` (0..1) halves
// the pauses at most and doubles the glance angles at most.
// ---------------------------------------------------------------------------
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Component.h"

namespace engine {
class MeshRenderer;
}

namespace ostrane::toolbox::bodysimulation {

class Eyes : public engine::Component {
public:
    engine::Node* leftEye = nullptr;
    engine::Node* rightEye = nullptr;
    engine::Node* lookRef = nullptr;
    engine::Node* skinnedMeshRendererNode = nullptr;   // scene "skinnedMeshRenderer"
    engine::MeshRenderer* skinnedMeshRenderer = nullptr;
    glm::vec2 blinkRange{0.0f, 100.0f};
    int blinkBlendId = 0;
    glm::vec2 blinkDurationRange{5.0f, 7.0f};
    float blinkDuration = 0.2f;
    float maxOffset = 0.0f;   // degrees
    glm::vec2 offsetSightChangeDuration{1.5f, 2.5f};
    engine::SequenceId blinkLoop = 0;
    glm::quat lookOffsetRotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::quat leftEyeRotation{1.0f, 0.0f, 0.0f, 0.0f}, rightEyeRotation{1.0f, 0.0f, 0.0f, 0.0f};
    float m_arousal = 0.0f;

    float arousal() const { return m_arousal; }
    void arousal(float value);
    glm::vec3 lookDirection() const;

    void Open();
    void Close();
    void Blink();
    void StartBlinkLoop();
    void StopBlinkLoop();
    void StartChangeLookOffsetLoop();
    void ChangeLookOffset();
    void RepositionEyes();

    // The pause and angle factors of the current arousal.
    float TimeFactor() const;
    float AngleFactor() const;

    void Awake() override;
    void Start() override;
    void LateUpdate() override { RepositionEyes(); }
    void OnDestroy() override;

private:
    engine::MeshRenderer* Face();
    void TweenBlinkTo(float to, bool restartLoop);
    engine::Sequence BlinkLoop();
    engine::Sequence LookOffsetLoop();
};

} // namespace ostrane::toolbox::bodysimulation
