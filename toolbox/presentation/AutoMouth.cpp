/*
 * Turns a pitch and a volume into two blend shape weights and a head nod. LateUpdate reads both
 * values from the analyser and hands them to Step, which smooths the weights, writes them to the
 * face and passes the talk volume on to the nod. The smoothed values carry over from frame to
 * frame.
 */
#include "toolbox/presentation/AutoMouth.h"

#include <algorithm>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/Node.h"
#include "engine/core/Perlin.h"
#include "engine/core/Time.h"
#include "engine/render/MeshRenderer.h"
#include "toolbox/presentation/SoundAnalyzer.h"

namespace ostrane::toolbox::virtualhuman {

namespace {
float Clamp01(float a) { return std::clamp(a, 0.0f, 1.0f); }
} // namespace

void AutoMouth::Awake() {
    soundAnalyzer = node->GetComponent<audio::SoundAnalyzer>();
    if (enableSamplingAtStartup) enableSampling = true;
}

engine::MeshRenderer* AutoMouth::Face() {
    if (!skinnedMesh && skinnedMeshNode) skinnedMesh = skinnedMeshNode->GetComponent<engine::MeshRenderer>();
    // Forgets a destroyed renderer; the next call looks for a new one on skinnedMeshNode.
    if (skinnedMesh && skinnedMesh->destroyed) skinnedMesh = nullptr;
    return skinnedMesh;
}

// The analyser may be created after this component (a scene file lists
// components in any order) or removed: it is taken from the node each frame.
void AutoMouth::LateUpdate() {
    soundAnalyzer = node->GetComponent<audio::SoundAnalyzer>();
    // Without an analyser the input is silence, so the mouth closes smoothly instead of staying as
    // it was.
    const float pitch = soundAnalyzer ? soundAnalyzer->pitchValue : 0.0f;
    const float volume = soundAnalyzer ? soundAnalyzer->rmsValue : 0.0f;
    Step(pitch, volume);
}

void AutoMouth::Step(float pitch, float volume) {
    float p;
    // Equal limits would divide by zero, so they count as the lowest pitch.
    if (customPitchSettings) p = minPitch == maxPitch ? 0.0f : Clamp01((pitch - minPitch) / (maxPitch - minPitch));
    else p = Clamp01((pitch - 80.0f) / (350.0f - 80.0f));
    // Volumes up to 0.004 count as silence and 0.05 or more as full; 0.027 gives 0.5. With
    // sampling off this is 0, which brings both weights down to 0.
    const float v = enableSampling ? Clamp01((volume - 0.004f) / 0.046f) : 0.0f;
    const float m = enableSampling ? p : 0.5f;
    // Limited to 1 so that a long frame lands on the target instead of passing it: 0.1 s at 20 per
    // second would give 2.
    const float k = Clamp01(engine::Time::deltaTime * smoothFactor);
    // At full volume, with maxVolume 1 and the default limits, 147.5 Hz gives m = 0.25, so "a"
    // heads for 25 and "o" for 75.
    aSmooth += (m * maxVolume * 100.0f * v - aSmooth) * k;
    oSmooth += (v * (1.0f - m) * maxVolume * 100.0f - oSmooth) * k;
    if (engine::MeshRenderer* face = Face()) {
        face->SetBlendShapeWeight(aBlendShapeIndex, aSmooth);
        face->SetBlendShapeWeight(oBlendShapeIndex, oSmooth);
    }
    UpdateNodTalk(v);
}

void AutoMouth::UpdateNodTalk(float talkVolume) {
    if (!talkNod) return;
    smoothNod += (talkVolume - smoothNod) * Clamp01(engine::Time::deltaTime * nodSmoothFactor);
    if (!headBone) return;
    const float t = static_cast<float>(engine::Time::time);
    // The two samples run along different axes of the noise, so that yaw and pitch do not move in
    // step.
    const float e1 = engine::Perlin::Noise(0.0f, t * nodSpeed);
    const float e2 = engine::Perlin::Noise(t * nodSpeed, 0.0f);
    // nodDirection splits the intensity: 0.3 of 20 degrees allows 6 of yaw and leaves 14 for
    // pitch.
    const float yaw = smoothNod * nodIntensity * (e1 - 0.5f) * 2.0f * nodDirection;
    const float pitchAngle = smoothNod * nodIntensity * (e2 - 0.5f) * 2.0f * (1.0f - nodDirection);
    glm::quat pose = headBone->localRotation;
    // The nod was multiplied on the left, so its inverse on the left removes it. A bone posed anew
    // no longer equals nodded and is taken as it is.
    if (hasNodded && pose == nodded) pose = glm::inverse(appliedNod) * pose;
    appliedNod = glm::angleAxis(glm::radians(yaw), glm::vec3(0, 1, 0)) *
                 glm::angleAxis(glm::radians(pitchAngle), glm::vec3(1, 0, 0));
    nodded = headBone->localRotation = appliedNod * pose;
    hasNodded = true;
}

} // namespace ostrane::toolbox::virtualhuman
