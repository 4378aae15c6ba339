#pragma once
// PlayRandomClipWhenEnabled: whenever its node becomes active, plays one of
// its clips at a random pitch; with destroyAfterEnable only the first time.
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Component.h"

namespace engine {
class AudioClip;
class AudioSource;
} // namespace engine

namespace ostrane::toolbox::audio {

class PlayRandomClipWhenEnabled : public engine::Component {
public:
    glm::vec2 randomPitchRange{0.85f, 1.25f};
    bool destroyAfterEnable = true;
    std::vector<std::string> clipPaths;   // scene "clips"
    std::vector<std::shared_ptr<engine::AudioClip>> clips;
    engine::AudioSource* audiosource = nullptr;
    int plays = 0;

    void OnEnable() override;
    void Awake() override;
};

} // namespace ostrane::toolbox::audio
