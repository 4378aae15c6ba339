/*
 * Projects the point onto the segment's direction and limits the result to the two ends.
 */
#include "toolbox/presentation/PathTools.h"

namespace ostrane::toolbox {

glm::vec3 PathTools::GetClosestPointOnLine(const glm::vec3& vPoint, const glm::vec3& vA, const glm::vec3& vB) {
    const glm::vec3 ab = vB - vA;
    const float length = glm::length(ab);
    // A zero direction avoids dividing by a tiny length and makes s 0, so vA is returned.
    const glm::vec3 u = length > 0.00001f ? ab / length : glm::vec3(0.0f);
    const float s = glm::dot(vPoint - vA, u);
    if (s <= 0.0f) return vA;
    if (s >= length) return vB;
    return vA + u * s;
}

} // namespace ostrane::toolbox
