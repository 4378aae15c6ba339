#pragma once
// LipSyncRetriever: the recorded clip of a text key, in English.
#include <map>
#include <memory>
#include <string>

#include "engine/audio/AudioClip.h"

namespace ostrane::toolbox {

class LipSyncRetriever {
public:
    static constexpr const char* RESOURCES_AUDIO_FOLDER = "Audio/";
    static constexpr const char* FOLDER_WAV = "/WAV";
    static inline std::map<std::string, std::shared_ptr<engine::AudioClip>> allAudioData;   // unused

    static std::shared_ptr<engine::AudioClip> GetAudioData(const std::string& key);
};

} // namespace ostrane::toolbox
