/*
 * Ties scene field names to AudioSource members; "clip" sets clipPath, not the shared pointer, so
 * the sound itself is loaded later, in AudioSource::Awake.
 */
#include "engine/audio/AudioComponents.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/ComponentRegistry.h"

namespace engine {

void RegisterAudioComponents() {
    ComponentRegistry::Type<AudioSource>("AudioSource")
        .Field("clip", &AudioSource::clipPath)
        .Field("volume", &AudioSource::volume)
        .Field("pitch", &AudioSource::pitch)
        .Field("loop", &AudioSource::loop)
        .Field("playOnAwake", &AudioSource::playOnAwake)
        .Field("ignoreListenerPause", &AudioSource::ignoreListenerPause);
}

} // namespace engine
