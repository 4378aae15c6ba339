#pragma once
// ---------------------------------------------------------------------------
// CameraPath: moves `target` (usually a camera) along a uniform Catmull-Rom
// spline through its child nodes (or `controlPoints` when it has none) at
// constant speed: `alpha` in [0, 1] is the share of the sampled length,
// eased by `transition`. The target looks along a second curve drawn one
// unit ahead of the nodes along their forward axes. The path that last
// changed its parameter owns the target (`enabledSplineController`).
// ---------------------------------------------------------------------------
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Component.h"

namespace ostrane::toolbox::camerasystem {

class CameraPath : public engine::Component {
public:
    enum class Transition : int { Linear = 0, EaseIn = 1, EaseOut = 2, EaseInOut = 3 };
    struct SampleEntry {
        int segment = 0;
        float param = 0.0f;       // end parameter of the step in its segment
        float distance = 0.0f;    // step length, then the running sum
    };

    static inline CameraPath* enabledSplineController = nullptr;

    bool active = false;
    std::vector<engine::Node*> controlPoints;
    float alpha = 0.0f;
    float oldAlphaValue = 0.0f;
    std::vector<SampleEntry> distanceSum;
    int stepsNum = 30;
    float totalDistance = 0.0f;
    engine::Node* target = nullptr;
    Transition transition = Transition::Linear;

    void Play();
    float Alpha() const { return alpha; }
    void Alpha(float value);
    float EaseAlpha() const;
    void Initialize();
    void GetSplineTransform(float alpha, engine::Node* target, float lerp);
    glm::vec3 GetSplinePosition(int index, float alpha, float forwardOffset) const;
    glm::quat GetControlPointSplineRotation(const engine::Node* controlPoint) const;
    static glm::vec3 ReturnCatmullRom(float t, glm::vec3 p0, glm::vec3 p1, glm::vec3 p2, glm::vec3 p3);
    static glm::vec3 ComputePointOnCatmullRomCurve(float t, glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d);
    void UpdatePosition();

    void Start() override { Initialize(); }
    void LateUpdate() override;
    void OnDestroy() override {
        if (enabledSplineController == this) enabledSplineController = nullptr;
    }
};

} // namespace ostrane::toolbox::camerasystem
