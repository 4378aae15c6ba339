/*
 * Converts points between world, viewport and screen space for one camera, and keeps the list of
 * living cameras that Main searches. The forward path multiplies by the view and projection
 * matrices. The way back, ViewportToWorldPoint, works straight from the lens values without
 * inverting a matrix, so a change to how the lens is read has to be made in both directions. The
 * screen variants just scale by the window size, and rays are built from two points sent the way
 * back.
 */
#include "engine/render/Camera.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/Node.h"
#include "engine/render/Renderer.h"

namespace engine {

Camera::Camera() { cameras.push_back(this); }
Camera::~Camera() { cameras.erase(std::remove(cameras.begin(), cameras.end(), this), cameras.end()); }

int Camera::ScreenWidth() {
    const Renderer* r = Renderer::Current();
    // A width of zero is treated like a missing renderer, so the divisions by the screen size keep
    // a usable number.
    return r && r->Width() > 0 ? r->Width() : fallbackScreenSize.x;
}

int Camera::ScreenHeight() {
    const Renderer* r = Renderer::Current();
    return r && r->Height() > 0 ? r->Height() : fallbackScreenSize.y;
}

float Camera::Aspect() const {
    const int h = ScreenHeight();
    return h > 0 ? static_cast<float>(ScreenWidth()) / static_cast<float>(h) : 1.0f;
}

glm::mat4 Camera::ViewMatrix() const {
    glm::vec3 position(0.0f);
    glm::quat rotation(1.0f, 0.0f, 0.0f, 0.0f);
    if (node) {
        position = node->GetPosition();
        rotation = node->GetRotation();
    }
    // The camera looks along its +z; OpenGL's eye space along -z, hence the
    // mirrored z row.
    const glm::mat4 worldToLocal = glm::mat4_cast(glm::conjugate(glm::normalize(rotation))) *
                                   glm::translate(glm::mat4(1.0f), -position);
    // The mirror is applied last, after the move into the camera's space: a point 5 m ahead has
    // local z 5 and eye z -5.
    return glm::scale(glm::mat4(1.0f), glm::vec3(1.0f, 1.0f, -1.0f)) * worldToLocal;
}

glm::mat4 Camera::ProjectionMatrix() const {
    // Near stays above zero and far stays beyond near, because the projection divides by their
    // difference.
    const float nearZ = std::max(nearClipPlane, 0.01f);
    const float farZ = std::max(farClipPlane, nearZ + 0.01f);
    const float aspect = Aspect();
    if (orthographic) {
        const float h = orthographicSize;
        return glm::ortho(-h * aspect, h * aspect, -h, h, nearZ, farZ);
    }
    const float fov = std::clamp(fieldOfView, 0.01f, 179.0f);
    return glm::perspective(glm::radians(fov), aspect, nearZ, farZ);
}

glm::vec3 Camera::WorldToViewportPoint(const glm::vec3& world) const {
    const glm::vec4 eye = ViewMatrix() * glm::vec4(world, 1.0f);
    const glm::vec4 clip = ProjectionMatrix() * eye;
    const float distance = -eye.z;
    // In perspective w is the distance ahead, so a point level with the camera would divide by
    // zero; it maps to the centre instead.
    if (std::fabs(clip.w) < 1e-20f) return {0.5f, 0.5f, distance};
    const glm::vec3 ndc = glm::vec3(clip) / clip.w;
    return {(ndc.x + 1.0f) * 0.5f, (ndc.y + 1.0f) * 0.5f, distance};
}

glm::vec3 Camera::WorldToScreenPoint(const glm::vec3& world) const {
    const glm::vec3 v = WorldToViewportPoint(world);
    return {v.x * ScreenWidth(), v.y * ScreenHeight(), v.z};
}

glm::vec3 Camera::ViewportToWorldPoint(const glm::vec3& viewport) const {
    const float ndcX = viewport.x * 2.0f - 1.0f, ndcY = viewport.y * 2.0f - 1.0f;
    const float z = viewport.z;
    glm::vec3 local;
    if (orthographic) {
        local = {ndcX * orthographicSize * Aspect(), ndcY * orthographicSize, z};
    } else {
        // Half the view's height at distance z is z * t. With a 90 degree lens t is 1, so z = 2
        // and viewport y = 1 give local y = 2.
        const float t = std::tan(glm::radians(std::clamp(fieldOfView, 0.01f, 179.0f)) * 0.5f);
        local = {ndcX * z * t * Aspect(), ndcY * z * t, z};
    }
    if (!node) return local;
    return node->GetPosition() + node->GetRotation() * local;
}

glm::vec3 Camera::ScreenToWorldPoint(const glm::vec3& screen) const {
    return ViewportToWorldPoint({screen.x / ScreenWidth(), screen.y / ScreenHeight(), screen.z});
}

Camera::Ray Camera::ViewportPointToRay(const glm::vec2& viewport) const {
    const float nearZ = std::max(nearClipPlane, 0.01f);
    const glm::vec3 a = ViewportToWorldPoint({viewport.x, viewport.y, nearZ});
    // The difference of two depths gives the direction for both lenses: orthographic rays come out
    // parallel, perspective ones spread from the camera.
    const glm::vec3 b = ViewportToWorldPoint({viewport.x, viewport.y, nearZ + 1.0f});
    Ray ray;
    ray.origin = a;
    const glm::vec3 d = b - a;
    ray.direction = glm::length(d) > 1e-12f ? glm::normalize(d) : glm::vec3(0.0f, 0.0f, 1.0f);
    return ray;
}

Camera::Ray Camera::ScreenPointToRay(const glm::vec2& screen) const {
    return ViewportPointToRay({screen.x / ScreenWidth(), screen.y / ScreenHeight()});
}

Camera* Camera::Main() {
    Camera* first = nullptr;
    for (Camera* c : cameras) {
        if (!c->IsActiveAndEnabled()) continue;
        if (c->node->tag == "MainCamera") return c;
        if (!first) first = c;
    }
    return first;
}

} // namespace engine
