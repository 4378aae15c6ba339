// Speech figures: the round trip of a 20-word synthesis through the local
// speech service on loopback (token already held), the decoding of its
// answer, and the cost of one frame of the message sequencer and the
// subtitles while a message is being spoken.
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <memory>

#include "app/speech/SpeechServer.h"
#include "app/speech/SpeechService.h"
#include "engine/core/Loop.h"
#include "engine/core/Node.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Settings.h"
#include "toolbox/speech/Authentication.h"
#include "toolbox/speech/MessageSequencer.h"
#include "toolbox/speech/SpeechManager.h"
#include "toolbox/speech/SubtitleManager.h"
#include "toolbox/speech/Synthesize.h"
#include "toolbox/speech/WavWriter.h"
#include "toolbox/storage/Encrypter.h"

namespace {

// BM_SequencerAndSubtitlesFrame also names its prepared recording by the MD5 of this text, so the
// spoken message and the file name must both come from this constant.
constexpr const char* kSentence =
    "Keep your head down against the seat in front and hold it there until the aircraft comes to a stop.";   // 20 words

// Runs the service and its server inside the benchmark process. The server is built on the
// service, so service must stay declared before it. The key given to the service is the one that
// the constructor authenticates with.
struct LocalService {
    SpeechService service{"bench-key", 3000};
    SpeechServer server{service};
    std::string base;
    std::string token;
    LocalService() {
        server.Start("127.0.0.1", 0);
        base = "http://127.0.0.1:" + std::to_string(server.Port());
        CognitiveServicesTTS::Authentication auth;
        // get() waits for the answer, so the token is there before any timing begins and each
        // measured synthesis leaves out its cost.
        token = auth.Authenticate(base + "/sts/v1.0/issueToken", "bench-key").get();
    }
};

// Builds a request that can be used repeatedly: the token is read once from s, which must have
// finished authenticating.
CognitiveServicesTTS::Synthesize::InputOptions Options(const LocalService& s) {
    CognitiveServicesTTS::Synthesize::InputOptions o;
    o.RequestUri = s.base + "/cognitiveservices/v1";
    o.Text = kSentence;
    o.AuthorizationToken = "Bearer " + s.token;
    return o;
}

void BM_SynthesisRoundTrip20Words(benchmark::State& state) {
    LocalService s;
    const auto options = Options(s);
    std::size_t bytes = 0;
    for (auto _ : state) {
        // A new Synthesize for each iteration, so its construction is part of the figure. get()
        // waits for the full answer, which makes this a round trip and not just a send.
        CognitiveServicesTTS::Synthesize synth;
        auto r = synth.Speak(nullptr, options).get();
        if (!r.Succeeded()) state.SkipWithError(r.error.c_str());
        bytes = r.audio.size();
        benchmark::DoNotOptimize(r.audio.data());
    }
    state.counters["audio_bytes"] = static_cast<double>(bytes);
    // Takes off the 44 bytes of a plain WAV header and counts 48000 bytes as one second: an answer
    // of 240044 bytes gives 5 seconds.
    state.counters["audio_seconds"] = static_cast<double>(bytes - 44) / 48000.0;
}
BENCHMARK(BM_SynthesisRoundTrip20Words)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DecodeAnswer(benchmark::State& state) {
    LocalService s;
    CognitiveServicesTTS::Synthesize synth;
    // Synthesized once, before the timing. The span below points into this string, so it must stay
    // alive and unchanged through the loop.
    const std::string audio = synth.Speak(nullptr, Options(s)).get().audio;
    const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(audio.data()), audio.size());
    for (auto _ : state) {
        // The outputs are new in each iteration, so the memory for the samples is allocated every
        // time and counts towards the decoding.
        std::vector<float> samples;
        int count = 0, frequency = 0;
        std::string error;
        ostrane::SpeechManager::AudioWithHeaderToSamples(bytes, samples, count, frequency, error);
        benchmark::DoNotOptimize(samples.data());
    }
    // Counts the bytes of the encoded answer, header included, not those of the decoded floats.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * audio.size()));
}
BENCHMARK(BM_DecodeAnswer)->Unit(benchmark::kMicrosecond);

// One 50 Hz frame of a scene holding a speaking sequencer and a subtitle
// panel; the message is given again whenever it ends.
void BM_SequencerAndSubtitlesFrame(benchmark::State& state) {
    const auto root = std::filesystem::temp_directory_path() / "altuvo-bench-speech";
    // The resource root is shared by the whole process, so it is kept here and put back at the end
    // for the benchmarks that run later.
    const auto previousRoot = engine::Resources::Root();
    // 24000 samples written at a rate of 24000 make a recording of one second.
    std::vector<float> tone(24000);
    for (std::size_t i = 0; i < tone.size(); ++i) tone[i] = 0.3f * std::sin(static_cast<float>(i) * 0.05f);
    // Filed under the MD5 of the sentence, so that the sequencer, which is told below to prefer
    // local speech, has a recording for exactly this text.
    ostrane::WavWriter::Write(root / "Speeches" / "enus" /
                                  (ostrane::toolbox::Encrypter::CalculateMD5(kSentence) + ".wav"),
                              tone, 24000);
    engine::Resources::SetRoot(root);
    engine::SceneManager::SetActive(std::make_unique<engine::Scene>("Bench"));
    engine::Node* node = engine::SceneManager::Active().CreateRoot("Voice");
    auto* voice = node->AddComponent<ostrane::toolbox::MessageSequencer>();
    voice->SetPreferLocal(true);
    voice->useLocalizetionManagerLanguage = false;
    auto* subtitles = node->AddComponent<ostrane::SubtitleManager>();
    for (auto _ : state) {
        // Both conditions must hold before the message is given again, so one still being spoken
        // is not interrupted. The frame that restarts it carries that cost too and is averaged in
        // with the rest.
        if (!voice->inTalk && voice->actualMessage.empty()) {
            voice->GiveMessage(kSentence, true, false);
            subtitles->ShowSubtitle(kSentence, "", 0.0f);
        }
        // Game time advances by a fixed 0.02 s whatever the wall clock says, so frames run back to
        // back and the figure is pure CPU cost.
        engine::Loop::Step(0.02f);
    }
    // The scene goes first, while the root still points at its files; only then is the root put
    // back and the folder deleted.
    engine::Loop::Shutdown();
    engine::Resources::SetRoot(previousRoot);
    std::filesystem::remove_all(root);
}
BENCHMARK(BM_SequencerAndSubtitlesFrame)->Unit(benchmark::kMicrosecond);

} // namespace
