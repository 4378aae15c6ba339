#pragma once
// ---------------------------------------------------------------------------
// AnimationCurve: cubic Hermite keys (time, value, in and out tangents).
// Outside the first and last key the curve holds the end values.
// ---------------------------------------------------------------------------
#include <vector>

namespace engine {

struct Keyframe {
    float time = 0.0f;
    float value = 0.0f;
    float inTangent = 0.0f;   // slope arriving at the key
    float outTangent = 0.0f;  // slope leaving the key
};

class AnimationCurve {
public:
    AnimationCurve() = default;
    explicit AnimationCurve(std::vector<Keyframe> k);
    static AnimationCurve Linear(float t0, float v0, float t1, float v1);
    static AnimationCurve EaseInOut(float t0, float v0, float t1, float v1);
    static AnimationCurve Constant(float t0, float t1, float v);

    float Evaluate(float t) const;
    void AddKey(Keyframe k);   // kept sorted by time
    const std::vector<Keyframe>& Keys() const { return keys; }
    std::size_t Length() const { return keys.size(); }

private:
    std::vector<Keyframe> keys;
};

} // namespace engine
