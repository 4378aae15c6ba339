#include "menu/SoundManager.h"

#include <map>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Node.h"

namespace {
// Loaded once per path: a click must not read a file on every press, and a
// missing clip is logged once instead of on every press.
std::shared_ptr<engine::AudioClip> Clip(const std::string& path) {
    static std::map<std::string, std::shared_ptr<engine::AudioClip>> clips;
    auto it = clips.find(path);
    if (it == clips.end()) it = clips.emplace(path, engine::AudioClip::Load(path)).first;
    return it->second;
}
} // namespace

std::string SoundManager::ClipPath(SoundType sound) {
    switch (sound) {
    case SoundType::Button:
    case SoundType::Text:
    case SoundType::Grab:
    case SoundType::Release:
    case SoundType::Activate: return "Sounds/Click";
    case SoundType::Select: return "Sounds/Select";
    }
    return "";
}

void SoundManager::ButtonSound(SoundType sound) {
    if (!allowSound) return;
    const std::string path = ClipPath(sound);
    if (!path.empty() && audioSource) {
        if (auto clip = Clip(path)) audioSource->PlayOneShot(clip);
    }
    allowSound = false;
}

void SoundManager::Awake() {
    ownSource = node->AddComponent<engine::AudioSource>();
    ownSource->playOnAwake = false;
    audioSource = ownSource;
}

void SoundManager::FixedUpdate() { allowSound = true; }

void SoundManager::OnDestroy() {
    // The source dies with this node; a later press must not reach it.
    if (audioSource == ownSource) audioSource = nullptr;
    ownSource = nullptr;
}
