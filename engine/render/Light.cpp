/*
 * Lights enter the shared list on construction and leave on destruction; without a node, the
 * direction falls back to +z.
 */
#include "engine/render/Light.h"

#include <algorithm>

#include "engine/core/Node.h"

namespace engine {

Light::Light() { lights.push_back(this); }
Light::~Light() { lights.erase(std::remove(lights.begin(), lights.end(), this), lights.end()); }

glm::vec3 Light::Direction() const {
    return node ? glm::normalize(node->GetRotation() * glm::vec3(0.0f, 0.0f, 1.0f)) : glm::vec3(0.0f, 0.0f, 1.0f);
}

} // namespace engine
