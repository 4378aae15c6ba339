#pragma once
// Registers the audio component types (AudioSource) with the
// ComponentRegistry so scene files can create them. Call once at start-up.
namespace engine {

void RegisterAudioComponents();

} // namespace engine
