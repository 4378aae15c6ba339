#pragma once
// PathTools: small geometry helpers of the curve tools.
#include <glm/glm.hpp>

namespace ostrane::toolbox {

class PathTools {
public:
    // The point of the segment vA-vB nearest to vPoint (vA for a segment
    // shorter than 0.00001).
    static glm::vec3 GetClosestPointOnLine(const glm::vec3& vPoint, const glm::vec3& vA, const glm::vec3& vB);
};

} // namespace ostrane::toolbox
