#pragma once
// ---------------------------------------------------------------------------
// SoundManager: the interface click. GUI code runs several passes a frame
// and may ask for a sound in each; the gate lets at most one sound through
// per physics step, so a press sounds once. All state is class-level: any
// screen calls ButtonSound without holding the component.
// ---------------------------------------------------------------------------
#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/Component.h"

namespace engine {
class AudioClip;
class AudioSource;
} // namespace engine

class SoundManager : public engine::Component {
public:
    enum class SoundType : std::int32_t { Button = 0, Text = 1, Grab = 2, Release = 3, Activate = 4, Select = 5 };

    // --- Class-level state -------------------------------------------------
    // The source on the newest SoundManager's node; nullptr when none lives.
    static inline engine::AudioSource* audioSource = nullptr;
    static inline bool allowSound = true;   // a sound may still play in this physics step

    // Plays the clip of `sound` once on audioSource, unless a sound already
    // went out in this physics step. Closes the gate in any case, also for a
    // value outside the enumeration (which plays nothing).
    static void ButtonSound(SoundType sound);
    // "Sounds/Click" or "Sounds/Select"; "" for a value outside the enumeration.
    static std::string ClipPath(SoundType sound);

    void Awake() override;
    void FixedUpdate() override;
    void OnDestroy() override;

private:
    engine::AudioSource* ownSource = nullptr;   // the source this object added, forgotten with it
};
