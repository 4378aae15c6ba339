// The speech component in a running loop against the real local service:
// the token arrives, a text is spoken and played or saved, and a service
// that never answers does not hold up the frames.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/Loop.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/platform/Platform.h"
#include "tests/toolbox/speech/SpeechServerFixture.h"

using ostrane::SpeechManager;
using namespace std::chrono_literals;

namespace {

// Gives the running server a scene and a scratch data directory, so that a component can be
// created and its loop stepped by hand from the test.
class SpeechManagerTest : public SpeechServerFixture {
protected:
    // Carries the process id in its name, so test processes running at the same time don't write
    // into one another's files.
    std::filesystem::path dir;
    void SetUp() override {
        // The base must go first: it clears the settings and then points them at the started
        // server, and the component already holds the key when Add() returns.
        SpeechServerFixture::SetUp();
        dir = std::filesystem::temp_directory_path() / ("altuvo-speech-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        engine::Platform::SetDataDir(dir);
        engine::SceneManager::SetActive(std::make_unique<engine::Scene>("Test"));
    }
    void TearDown() override {
        // The loop ends before the directory is removed and the server stops, so no further step
        // can run against them.
        engine::Loop::Shutdown();
        engine::Loop::ClearServices();
        std::filesystem::remove_all(dir);
        SpeechServerFixture::TearDown();
    }
    SpeechManager* Add() { return engine::SceneManager::Active().CreateRoot("Speech")->AddComponent<SpeechManager>(); }
    // Steps the loop until the condition holds, or returns false once the limit has passed. The
    // condition is tested before the first step, so one that is already true costs no frame.
    template <class P> static bool Frames(P done, std::chrono::milliseconds limit = 10000ms) {
        // The deadline is in real time because the server answers in real time, while the loop is
        // told a fixed 1/60 s however long a step took.
        const auto end = std::chrono::steady_clock::now() + limit;
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            engine::Loop::Step(1.0f / 60.0f);
            std::this_thread::sleep_for(1ms);
        }
        return true;
    }
};

} // namespace

TEST_F(SpeechManagerTest, AuthenticatesThenPlaysWhatItSpeaks) {
    SpeechManager* speech = Add();
    EXPECT_EQ(speech->SpeechServiceAPIKey, key);
    // The token arrives during later frames, so nothing may be spoken before isReady turns true.
    ASSERT_TRUE(Frames([&] { return speech->isReady; }));
    EXPECT_EQ(speech->accessToken.size(), 64u);
    EXPECT_EQ(speech->CurrentToken(), speech->accessToken);

    speech->voiceName = CognitiveServicesTTS::VoiceName::itITIsabellaNeural;
    speech->SpeakWithRESTAPI("Allacciate le cinture di sicurezza.");
    ASSERT_TRUE(Frames([&] { return speech->completedRequests == 1; }));
    ASSERT_TRUE(speech->lastClip);
    // 24000 Hz follows from the default output format, riff-24khz-16bit-mono-pcm.
    EXPECT_EQ(speech->lastClip->Frequency(), 24000);
    EXPECT_GT(speech->lastClip->Length(), 1.0f);
    EXPECT_EQ(speech->audioSource->clip, speech->lastClip);
    EXPECT_TRUE(speech->audioSource->IsPlaying());
}

TEST_F(SpeechManagerTest, SavesToAWavFileInsteadOfPlaying) {
    SpeechManager* speech = Add();
    ASSERT_TRUE(Frames([&] { return speech->isReady; }));
    // The name has a subdirectory and no extension. SetUp creates just dir, so saving has to
    // create "clips" and add ".wav".
    speech->SpeakWithRESTAPI("The pen is on the table.", CognitiveServicesTTS::VoiceName::enUSGuyNeural, 1.0f, 1.2f,
                             "clips/pen");
    ASSERT_TRUE(Frames([&] { return speech->completedRequests == 1; }));
    EXPECT_FALSE(speech->audioSource->IsPlaying());
    std::ifstream in(dir / "clips" / "pen.wav", std::ios::binary);
    const std::string saved((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    int frequency = 0;
    const auto samples = Samples(saved, frequency);
    EXPECT_EQ(frequency, 24000);
    // 12000 samples at 24000 Hz are half a second of speech.
    EXPECT_GT(samples.size(), 12000u);
    EXPECT_NE(samples.front(), 0.0f);   // trimmed of silence at both ends
    EXPECT_NE(samples.back(), 0.0f);
}

TEST_F(SpeechManagerTest, SpeakingBeforeTheTokenIsRefusedAndLogged) {
    // Replaces the fixture's key, and must come before Add() for the component to start without
    // one.
    engine::Settings::Set("speech", "key", "");   // no key: no token ever
    SpeechManager* speech = Add();
    std::vector<std::string> lines;
    // SetSink hands back the sink it replaces. That one is put back below, because the lambda
    // refers to the local lines.
    auto previous = engine::Log::SetSink([&](engine::Log::Level, std::string_view l) { lines.emplace_back(l); });
    speech->SpeakWithRESTAPI("Hello");
    // A refused request counts as completed too, so waiting on the counter ends for failures as
    // well as successes.
    ASSERT_TRUE(Frames([&] { return speech->completedRequests == 1; }));
    engine::Log::SetSink(previous);
    EXPECT_FALSE(speech->isReady);
    EXPECT_FALSE(speech->lastClip);
    bool logged = false;
    // A position of 0 means the line starts with this text; whatever detail follows it is left
    // open.
    for (const auto& l : lines) logged = logged || l.find("An error occurred during audio stream conversion") == 0;
    EXPECT_TRUE(logged);
}

TEST_F(SpeechManagerTest, AServiceThatNeverAnswersDoesNotHoldUpTheFrames) {
    // A listener that takes the connection and never says a word.
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // Nothing calls accept, yet the system completes connections from the backlog. The client
    // therefore connects and then waits for an answer, so the connect timeout is not what ends the
    // request.
    ASSERT_EQ(::listen(listener, 4), 0);
    // The address was bound with port 0, so the system chose the port and getsockname reads it
    // back.
    socklen_t length = sizeof address;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    engine::Settings::Set("speech", "endpoint", "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)));
    engine::Settings::Set("speech", "key", "");
    // Shortens the fixture's 10 s, so that the request fails well inside the 5 s bound of the loop
    // below.
    engine::Settings::Set("speech", "timeout", "1");

    SpeechManager* speech = Add();
    speech->SpeakWithRESTAPI("Anybody there?");
    const auto start = std::chrono::steady_clock::now();
    auto slowest = std::chrono::steady_clock::duration::zero();
    // Written out instead of using Frames because the duration of each step is needed.
    while (speech->completedRequests == 0 && std::chrono::steady_clock::now() - start < 5s) {
        const auto before = std::chrono::steady_clock::now();
        engine::Loop::Step(1.0f / 60.0f);
        // Times the step without the sleep. One step that waited out the request would take about
        // 1 s, far above the 200 ms allowed.
        slowest = std::max(slowest, std::chrono::steady_clock::now() - before);
        std::this_thread::sleep_for(2ms);
    }
    ::close(listener);
    EXPECT_EQ(speech->completedRequests, 1);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 3s);   // the total timeout of 1 s ended it
    EXPECT_LT(slowest, 200ms);                                  // no frame waited for the answer
    EXPECT_FALSE(speech->lastClip);
}
