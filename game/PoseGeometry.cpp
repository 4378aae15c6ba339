#include "game/PoseGeometry.h"

#include <cmath>

glm::quat PoseGeometry::R(float degrees, const glm::vec3& axis) {
    const float length = glm::length(axis);
    if (length <= 0.0f) return {1.0f, 0.0f, 0.0f, 0.0f};
    return glm::angleAxis(glm::radians(degrees), axis / length);
}

glm::quat PoseGeometry::Blend(const glm::quat& p, const glm::quat& q, float t) {
    t = Clamp01(t);
    glm::quat target = glm::dot(p, q) < 0.0f ? -q : q;
    glm::quat mixed = p + (target - p) * t;
    const float length = glm::length(mixed);
    // Only two exactly opposite inputs with t = 0.5 could meet here, and the
    // shorter-arc flip rules that out; keep p rather than divide by zero.
    if (length <= 0.0f) return p;
    return mixed / length;
}

float PoseGeometry::Angle(const glm::vec3& a, const glm::vec3& b) {
    const float n = std::sqrt(glm::dot(a, a) * glm::dot(b, b));
    if (n < 1e-15f) return 0.0f;
    return glm::degrees(std::acos(std::clamp(glm::dot(a, b) / n, -1.0f, 1.0f)));
}
