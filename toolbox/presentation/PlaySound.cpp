/*
 * Hands the clip and volume to the node's DummyAudioSource, replacing what it was playing, and
 * builds the behaviour from its controller entry; a node without that source stays silent.
 */
#include "toolbox/presentation/PlaySound.h"

#include "engine/anim/Animator.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/Node.h"
#include "toolbox/presentation/DummyAudioSource.h"

namespace ostrane::toolbox::animation {

void PlaySound::PlayAudio(engine::Animator& animator) {
    auto* d = animator.node ? animator.node->GetComponent<audio::DummyAudioSource>() : nullptr;
    if (!d) return;
    if (d->isPlaying()) d->Stop();
    d->clip(audioClip);
    d->volume(volume);
    d->Play();
}

std::unique_ptr<engine::StateMachineBehaviour> PlaySound::FromJson(const nlohmann::json& j) {
    auto p = std::make_unique<PlaySound>();
    if (j.contains("clip") && j["clip"].is_string()) p->audioClip = engine::AudioClip::Load(j["clip"].get<std::string>());
    p->volume = j.value("volume", 1.0f);
    // A missing entry means 0, on entering; a value other than 0 or 1 matches neither handler and
    // plays nothing.
    p->stateEvent = static_cast<StateEvent>(j.value("stateEvent", 0));
    return p;
}

} // namespace ostrane::toolbox::animation
