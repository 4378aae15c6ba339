#pragma once
// ---------------------------------------------------------------------------
// Camera: a view of the scene from its node, looking along the node's
// forward axis (+z) with the node's up (+y) at the top of the screen.
//
// Screen points are pixels of the window: x to the right and y upwards from
// the bottom-left corner; z is the distance in front of the camera along its
// forward axis (negative behind it). GUI code, whose y runs down from the
// top, uses (x, ScreenHeight() - y). Viewport points are the same divided
// by the screen size (0-1).
//
// Every enabled camera on an active node draws, in increasing depth order.
// ---------------------------------------------------------------------------
#include <cstdint>
#include <optional>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Layers.h"
#include "engine/render/Material.h"

namespace engine {

class Camera : public Component {
public:
    enum class ClearFlags : int { SolidColor = 0, Depth = 1, Nothing = 2 };

    struct Ray {
        glm::vec3 origin{0.0f};
        glm::vec3 direction{0.0f, 0.0f, 1.0f};   // unit length
        glm::vec3 GetPoint(float distance) const { return origin + direction * distance; }
    };

    Camera();
    ~Camera() override;

    // --- Lens --------------------------------------------------------------
    float fieldOfView = 60.0f;            // vertical, degrees
    float nearClipPlane = 0.3f;           // metres
    float farClipPlane = 1000.0f;         // metres
    bool orthographic = false;
    float orthographicSize = 10.0f;       // half the view height in metres, when orthographic

    // --- Drawing -----------------------------------------------------------
    ClearFlags clearFlags = ClearFlags::SolidColor;
    glm::vec4 backgroundColor{0.19f, 0.30f, 0.47f, 1.0f};   // clear colour, RGBA 0-1
    float depth = 0.0f;                   // cameras draw in increasing depth
    std::uint32_t cullingMask = Layers::kAll;   // layers drawn (bit per layer)

    // Draws every object with this shader kind instead of its material's
    // (colour and texture stay the object's own).
    void SetReplacementShader(ShaderKind kind) { replacementShader = kind; }
    void ResetReplacementShader() { replacementShader.reset(); }
    std::optional<ShaderKind> replacementShader;

    // --- Screen --------------------------------------------------------------
    // The renderer's drawable size, or the fallback size without a renderer.
    static int ScreenWidth();
    static int ScreenHeight();
    static inline glm::ivec2 fallbackScreenSize{1280, 720};   // pixels, headless without a renderer
    float Aspect() const;                 // width / height

    // --- Matrices (OpenGL conventions: eye space looks along -z) -------------
    glm::mat4 ViewMatrix() const;         // world to eye space
    glm::mat4 ProjectionMatrix() const;   // eye space to clip space

    // --- Projection ------------------------------------------------------------
    glm::vec3 WorldToScreenPoint(const glm::vec3& world) const;
    glm::vec3 WorldToViewportPoint(const glm::vec3& world) const;
    // The world point at screen (x, y) and distance z in front of the camera.
    glm::vec3 ScreenToWorldPoint(const glm::vec3& screen) const;
    glm::vec3 ViewportToWorldPoint(const glm::vec3& viewport) const;
    // From the near plane through the screen point (pixels, y up).
    Ray ScreenPointToRay(const glm::vec2& screen) const;
    Ray ViewportPointToRay(const glm::vec2& viewport) const;

    // --- Cameras ----------------------------------------------------------------
    // The enabled camera on an active node tagged "MainCamera", else the
    // first such camera; nullptr when there is none.
    static Camera* Main();
    // Every camera that exists, in creation order.
    static const std::vector<Camera*>& AllCameras() { return cameras; }

private:
    static inline std::vector<Camera*> cameras;
};

} // namespace engine
