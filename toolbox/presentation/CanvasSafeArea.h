#pragma once
// ---------------------------------------------------------------------------
// CanvasSafeArea: fits its node's rectangle into the display's safe area by
// setting the anchors; a border not in activeBorders lets the rectangle
// reach the screen edge on that side. Applied when enabled, every physics
// step when the safe area changed, and on pause and resume.
// ---------------------------------------------------------------------------
#include <glm/glm.hpp>

#include "engine/core/Component.h"

namespace engine {
class RectTransform;
}

namespace ostrane::toolbox::ui {

class CanvasSafeArea : public engine::Component {
public:
    enum Border : int { Up = 1, Down = 2, Left = 4, Right = 8 };

    int activeBorders = Up | Down | Left | Right;   // set of Border flags
    bool excludeAppleDevices = false;
    float reduceHeightFactor = 0.0f;
    engine::RectTransform* baseRect = nullptr;
    glm::vec4 lastSafeArea{0.0f};   // x, y, width, height pixels

    void Set();
    void ApplySafeArea(glm::vec4 safeArea);
    // The anchors for a safe area on a W x H screen (min.xy, max.xy).
    static glm::vec4 AnchorsFor(glm::vec4 safeArea, float W, float H, int activeBorders, float reduceHeightFactor);

    void Awake() override;
    void Start() override { Set(); }
    void FixedUpdate() override { Set(); }
    void OnApplicationPause(bool) override { Set(); }
};

} // namespace ostrane::toolbox::ui
