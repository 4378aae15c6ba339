#pragma once
// ---------------------------------------------------------------------------
// ClipPlayer: a named list of sounds, each on its own audio source of the
// player's node, played with a random change of volume and pitch.
// ---------------------------------------------------------------------------
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "toolbox/presentation/Sound.h"

namespace ostrane::toolbox::audio {

class ClipPlayer : public engine::Component {
public:
    float masterVolume = 1.0f;
    float spatialBlend = 0.0f;   // kept for scenes; sources are mixed without 3D placement
    std::vector<Sound> sounds;

    float PlayAndGetDuration(const std::string& soundName);
    void Play(const std::string& soundName) { PlayAndGetDuration(soundName); }
    void Stop(const std::string& soundName);
    void StopAll();

    void Awake() override;
};

} // namespace ostrane::toolbox::audio
