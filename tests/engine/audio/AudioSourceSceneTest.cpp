// AudioSource as a scene file describes it: registered fields, the clip by
// resource path, and play on awake.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "AudioTestSupport.h"
#include "engine/audio/AudioComponents.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneFile.h"

using namespace engine;
using namespace audiotest;

namespace {

// 0.5 s of mono 16-bit silence at 8 kHz.
std::string SilentWav() {
    // Appends the low n bytes of v, lowest first, as WAV headers need on any host: 8000 is 0x1F40
    // and becomes 40 1F 00 00.
    auto le = [](std::string& s, std::uint32_t v, int n) {
        for (int i = 0; i < n; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    // 4000 samples of 2 bytes, which is 0.5 s at 8000 samples per second.
    const std::uint32_t bytes = 8000;
    std::string w = "RIFF";
    // The RIFF size leaves out the first 8 bytes of the file, so it is the other 36 header bytes
    // plus the samples.
    le(w, 36 + bytes, 4);
    w += "WAVEfmt ";
    // The byte rate of 16000 and the block size of 2 follow from mono, 16 bits and 8000 Hz. Change
    // them together.
    le(w, 16, 4), le(w, 1, 2), le(w, 1, 2), le(w, 8000, 4), le(w, 16000, 4), le(w, 2, 2), le(w, 16, 2);
    w += "data";
    le(w, bytes, 4);
    w.append(bytes, '\0');
    return w;
}

struct AudioSourceSceneTest : AudioSourceTest {
    std::filesystem::path root;
    void SetUp() override {
        AudioSourceTest::SetUp();
        RegisterAudioComponents();
        // The process id keeps test processes that run at the same time out of each other's
        // folders.
        root = std::filesystem::temp_directory_path() / ("altuvo-audio-scene-" + std::to_string(::getpid()));
        std::filesystem::create_directories(root / "Sounds");
        // The temporary stream closes at the end of this statement, so the file is complete before
        // a test loads it.
        std::ofstream(root / "Sounds" / "Hum.wav", std::ios::binary) << SilentWav();
        Resources::SetRoot(root);
    }
    void TearDown() override {
        AudioSourceTest::TearDown();
        std::filesystem::remove_all(root);
    }
    // Wraps one component in a scene with a single node and makes that scene active. The fixture's
    // own node belongs to the scene from set-up, so tests must use the returned source, which is
    // null if the node or component wasn't built.
    static AudioSource* Build(const nlohmann::json& component) {
        const nlohmann::json doc = {{"name", "Room"},
                                    {"nodes", {{{"name", "Hum"}, {"components", {component}}}}}};
        SceneManager::SetActive(SceneFile::FromJson(doc, "Room"));
        Node* n = SceneManager::Active().Find("Hum");
        return n ? n->GetComponent<AudioSource>() : nullptr;
    }
};

} // namespace

TEST_F(AudioSourceSceneTest, SceneFieldsAreSetBeforeAwakePlaysTheClip) {
    AudioSource* s = Build({{"type", "AudioSource"}, {"clip", "Sounds/Hum"}, {"loop", true}, {"volume", 0.7},
                            {"pitch", 0.5}, {"ignoreListenerPause", true}});
    ASSERT_NE(s, nullptr);
    ASSERT_NE(s->clip, nullptr);
    EXPECT_EQ(s->clip->Name(), "Hum");
    EXPECT_TRUE(s->loop);
    EXPECT_FLOAT_EQ(s->volume, 0.7f);
    EXPECT_FLOAT_EQ(s->pitch, 0.5f);
    EXPECT_TRUE(s->ignoreListenerPause);
    // Nothing called Play and the scene data doesn't mention playOnAwake, so this also checks that
    // it is on by default.
    EXPECT_TRUE(s->IsPlaying());
    Frames(90);   // 1.5 s at half speed: 0.75 s of the 0.5 s clip, round and a half
    EXPECT_TRUE(s->IsPlaying());
    EXPECT_NEAR(s->GetTime(), 0.25f, 1e-4);
}

TEST_F(AudioSourceSceneTest, PlayOnAwakeOffWaitsForPlay) {
    AudioSource* s = Build({{"type", "AudioSource"}, {"clip", "Sounds/Hum"}, {"playOnAwake", false}});
    ASSERT_NE(s, nullptr);
    EXPECT_NE(s->clip, nullptr);
    EXPECT_FALSE(s->IsPlaying());
}

// A path that can't be resolved must not stop the scene from loading: the component still exists,
// with a null clip and nothing playing.
TEST_F(AudioSourceSceneTest, MissingClipLeavesASilentSource) {
    AudioSource* s = Build({{"type", "AudioSource"}, {"clip", "Sounds/Absent"}});
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->clip, nullptr);
    EXPECT_FALSE(s->IsPlaying());
}
