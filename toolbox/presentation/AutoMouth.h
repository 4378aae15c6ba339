#pragma once
// ---------------------------------------------------------------------------
// AutoMouth: opens the face mesh's mouth with the voice that the node's
// SoundAnalyzer hears: two blend shapes, "a" for a high voice and "o" for a
// low one, share 100 * maxVolume * the talk volume by the pitch's place in
// [minPitch, maxPitch] (80 to 350 Hz unless customPitchSettings), smoothed
// at smoothFactor per second. With talkNod the head bone nods with the
// volume. Runs after all per-frame updates.
// ---------------------------------------------------------------------------
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Component.h"

namespace engine {
class MeshRenderer;
}

namespace ostrane::toolbox::audio {
class SoundAnalyzer;
}

namespace ostrane::toolbox::virtualhuman {

class AutoMouth : public engine::Component {
public:
    engine::Node* skinnedMeshNode = nullptr;   // scene "skinnedMesh"
    engine::MeshRenderer* skinnedMesh = nullptr;
    int aBlendShapeIndex = 0, oBlendShapeIndex = 1;
    float maxVolume = 1.0f;
    float smoothFactor = 20.0f;
    bool customPitchSettings = false;
    float minPitch = 80.0f, maxPitch = 350.0f;
    bool talkNod = false;
    engine::Node* headBone = nullptr;
    float nodIntensity = 20.0f;   // degrees
    float nodSpeed = 1.0f;
    float nodSmoothFactor = 3.0f;
    float nodDirection = 0.3f;
    bool enableSamplingAtStartup = true;
    audio::SoundAnalyzer* soundAnalyzer = nullptr;
    float aSmooth = 0.0f, oSmooth = 0.0f;
    float smoothNod = 0.0f;
    // The nod last applied and the rotation it left on the bone: when nothing
    // re-posed the bone since, the nod is taken off before the next one goes
    // on, so the head does not turn further each frame.
    glm::quat appliedNod{1.0f, 0.0f, 0.0f, 0.0f};
    glm::quat nodded{1.0f, 0.0f, 0.0f, 0.0f};
    bool hasNodded = false;
    bool enableSampling = false;

    // One step from a pitch (Hz) and a volume (root mean square): steps 1
    // to 6 of the mouth, for any source of the two values.
    void Step(float pitch, float volume);
    void UpdateNodTalk(float talkVolume);

    void Awake() override;
    void LateUpdate() override;

private:
    engine::MeshRenderer* Face();
};

} // namespace ostrane::toolbox::virtualhuman
