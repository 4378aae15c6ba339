#pragma once
// ShowFramerate: the frame rate over each updateInterval on the Text of the
// node's first child, on a panel (the node's Image) coloured by it.
#include <glm/glm.hpp>

#include "engine/core/Component.h"

namespace engine {
class Image;
class Text;
} // namespace engine

namespace ostrane::toolbox::debugutility {

class ShowFramerate : public engine::Component {
public:
    engine::Image* panel = nullptr;
    engine::Text* text = nullptr;
    glm::vec4 panelColor{0, 1, 0, 0.5f};
    int frames = 0;
    float timeleft = 0.0f;
    float updateInterval = 0.25f;   // seconds
    int shown = 0;                  // the last frame rate shown

    static glm::vec4 ColorFor(float fps);
    void Awake() override;
    void Update() override;
};

} // namespace ostrane::toolbox::debugutility
