#pragma once
// MathUtility: angles, axes and simple easing curves of the toolkit.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "toolbox/presentation/Axis.h"

namespace engine {
class Node;
}

namespace ostrane::toolbox {

class MathUtility {
public:
    enum class CurveType : int { linear = 0, smoothLimits = 1, parabolic = 2, exponential = 3, inverseExponential = 4 };

    // Degrees between a and b, negative when a x b points against normal; 0 for (near) zero vectors.
    static float SignedAngle(glm::vec3 a, glm::vec3 b, glm::vec3 normal);
    static glm::quat FromTo(glm::quat from, glm::quat to) { return glm::inverse(from) * to; }
    static glm::vec3 GetGlobalAxis(Axis axis);
    static glm::vec3 GetAxis(const engine::Node& node, Axis axis);
    static glm::vec3 GetPerpendicularAxis(const engine::Node& node, Axis axis);
    static float ConvertCurve(float value, CurveType curveType);
    static bool IsLooking(glm::vec3 observerPosition, glm::vec3 observerForward, glm::vec3 targetPosition, float minAngle,
                          float maxDistance);
};

} // namespace ostrane::toolbox
