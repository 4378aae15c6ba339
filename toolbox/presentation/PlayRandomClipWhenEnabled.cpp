/*
 * Loads the clips once at creation, then picks a clip and a pitch anew at each enabling and plays
 * from the beginning.
 */
#include "toolbox/presentation/PlayRandomClipWhenEnabled.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Node.h"
#include "engine/core/Random.h"

namespace ostrane::toolbox::audio {

void PlayRandomClipWhenEnabled::Awake() {
    for (const auto& p : clipPaths)
        if (auto c = engine::AudioClip::Load(p)) clips.push_back(c);
    OnEnable();   // created active: the first enabling
}

void PlayRandomClipWhenEnabled::OnEnable() {
    if (!audiosource) {
        audiosource = node->GetComponent<engine::AudioSource>();
        if (audiosource) audiosource->playOnAwake = false;
    }
    // Leaves before the play is counted and before the component is destroyed, so a later enabling
    // can still play.
    if (!audiosource || clips.empty()) return;
    // The index needs Range to exclude its upper bound: 3 clips allow 0, 1 and 2.
    audiosource->clip = clips[static_cast<std::size_t>(engine::Random::Range(0, static_cast<int>(clips.size())))];
    audiosource->pitch = engine::Random::Range(randomPitchRange.x, randomPitchRange.y);
    audiosource->Play();
    audiosource->SetTime(0.0f);
    ++plays;
    if (destroyAfterEnable) engine::Destroy(this);
}

} // namespace ostrane::toolbox::audio
