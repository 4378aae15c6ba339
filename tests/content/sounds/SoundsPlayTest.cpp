// Every sound the game loads plays through the engine's audio: loaded by its
// resource path, played on the loopback device, heard in the mix.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Loop.h"
#include "engine/core/Node.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"

namespace {
// The test takes the game's sound list from resources.txt and plays each entry through the real
// chain of clip, source, loop and mixer, measuring the loudest sample that comes out. SoundPaths
// keeps the first word of each line that begins with "Sounds/"; a list that can't be read comes
// back empty, which the test's minimum count turns into a failure. One Audio service and one scene
// serve all the sounds, so each source is stopped and destroyed before the next one starts.
std::vector<std::string> SoundPaths() {
    std::vector<std::string> out;
    const auto text = engine::Resources::ReadText("resources.txt");
    if (!text) return out;
    std::istringstream lines(*text);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string path;
        words >> path;
        if (path.rfind("Sounds/", 0) == 0) out.push_back(path);
    }
    return out;
}
} // namespace

TEST(ContentSounds, EverySoundPlaysThroughTheEngine) {
    const auto paths = SoundPaths();
    ASSERT_GE(paths.size(), 9u) << "resources.txt lists the game's sounds";
    engine::Audio audio(true);
    engine::Loop::AddService(&audio);
    engine::SceneManager::SetActive(std::make_unique<engine::Scene>("sounds"));
    for (const auto& path : paths) {
        SCOPED_TRACE(path);
        auto clip = engine::AudioClip::Load(path);
        ASSERT_NE(clip, nullptr);
        auto* source = engine::SceneManager::Active().CreateRoot(path)->AddComponent<engine::AudioSource>();
        // Play is called by hand below, after the clip is set, so starting by itself is switched
        // off.
        source->playOnAwake = false;
        source->clip = clip;
        source->Play();
        float loudest = 0.0f;
        // The first 0.1 s; the crash clip starts quietly, so also look a second in.
        for (int frame = 0; frame < 6 && source->IsPlaying(); ++frame) {
            engine::Loop::Step(1.0f / 60.0f);
            for (float s : audio.LastMix()) loudest = std::max(loudest, std::abs(s));
        }
        // Only exact silence gets the second look. The 1.5 s minimum keeps the jump to 1 s well
        // inside the clip.
        if (loudest == 0.0f && clip->Length() > 1.5f) {
            source->SetTime(1.0f);
            engine::Loop::Step(1.0f / 60.0f);
            for (float s : audio.LastMix()) loudest = std::max(loudest, std::abs(s));
        }
        EXPECT_GT(loudest, 0.001f) << "heard in the mix";
        // A source left playing would be mixed into the next sound's frames and could hide a
        // silent one.
        source->Stop();
        engine::Destroy(source->node);
    }
    // The loop was given the address of a local, so it has to let go before audio is destroyed.
    engine::Loop::RemoveService(&audio);
    engine::Loop::Shutdown();
}
