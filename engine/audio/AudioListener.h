#pragma once
// ---------------------------------------------------------------------------
// AudioListener: settings of the whole mix. There is one listener, at the
// origin of every source (sources are mixed without 3D placement).
// ---------------------------------------------------------------------------
namespace engine {

class AudioListener {
public:
    static inline float volume = 1.0f;   // master gain 0..1 applied to the device mix
    static inline bool pause = false;    // holds every source that does not ignore the listener pause
};

} // namespace engine
