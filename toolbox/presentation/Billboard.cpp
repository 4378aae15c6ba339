/*
 * Turns a node toward its target and can scale it by camera distance. UpdatePosition gets the
 * vector from direction, which asks target, which in turn may fall back on the cached camera.
 */
#include "toolbox/presentation/Billboard.h"

#include "engine/core/Node.h"
#include "toolbox/presentation/AttachToCamera.h"
#include "toolbox/presentation/TransformPose.h"

namespace ostrane::toolbox {

engine::Node* Billboard::Camera() {
    // The camera is searched for again only once the cached one is unset or inactive; a failed
    // search keeps the old pointer.
    if (!m_mainCamera || !m_mainCamera->ActiveInHierarchy())
        if (engine::Node* found = AttachToCamera::FindCameraNode()) m_mainCamera = found;
    return m_mainCamera;
}

engine::Node* Billboard::target() { return (!m_target || useCustomTarget) ? Camera() : m_target; }

glm::vec3 Billboard::direction() {
    engine::Node* t = target();
    if (!t) return glm::vec3(0.0f);
    const glm::vec3 d = t->GetPosition() - node->GetPosition();
    return invert ? -d : d;
}

void Billboard::UpdatePosition() {
    const glm::vec3 d = direction();
    // A zero vector gives no facing, so the last rotation stays.
    if (glm::dot(d, d) > 0.0f) node->SetRotation(TransformPose::LookRotation(d, glm::vec3(0, 1, 0)));
    if (fixScale)
        if (engine::Node* cam = Camera()) {
            const float distance = glm::length(cam->GetPosition() - node->GetPosition());
            node->localScale = glm::vec3(1.0f) * distance * factor * 0.01f;
        }
}

} // namespace ostrane::toolbox
