// Loading clips from the content folder and making them from samples: good
// files decode, bad input gives one log line and nullptr.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/audio/AudioClip.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"

using namespace engine;

namespace {

// The tests write small WAV files into a temporary content folder, load them by resource path and
// check the decoded samples, or the single log line that goes with a refusal. Wav builds the file
// bytes with Le, and the fixture's Write puts them on disk. For the length of a test the fixture
// points Resources at its folder and diverts the log into lines, so a test that counts messages
// clears lines before each load. Clips made directly from float samples go through the same kind
// of checks at the end.
void Le(std::string& out, std::uint32_t v, int bytes) {
    // Lowest byte first, as WAV wants it: 22050 is 0x5622 and goes out in four bytes as 22 56 00
    // 00.
    for (int i = 0; i < bytes; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// A RIFF WAVE file of 16-bit PCM; the header fields can be forged.
std::string Wav(const std::vector<std::int16_t>& pcm, int channels, std::uint32_t rate,
                std::uint32_t claimedDataBytes = 0) {
    const auto dataBytes = static_cast<std::uint32_t>(pcm.size() * 2);
    std::string w = "RIFF";
    // The RIFF size counts what follows it: 4 bytes for "WAVE", 24 for the format chunk and 8 for
    // the data chunk's header make 36, then the samples.
    Le(w, 36 + dataBytes, 4);
    w += "WAVEfmt ";
    Le(w, 16, 4);
    Le(w, 1, 2);   // PCM
    Le(w, static_cast<std::uint32_t>(channels), 2);
    Le(w, rate, 4);
    // Bytes per second, then bytes per frame: 22050 Hz stereo gives 88200 and 4.
    Le(w, rate * static_cast<std::uint32_t>(channels) * 2, 4);
    Le(w, static_cast<std::uint32_t>(channels) * 2, 2);
    Le(w, 16, 2);
    w += "data";
    // Zero means the true size. Only this field is forged; the RIFF size above stays true to the
    // samples.
    Le(w, claimedDataBytes ? claimedDataBytes : dataBytes, 4);
    for (std::int16_t s : pcm) Le(w, static_cast<std::uint16_t>(s), 2);
    return w;
}

struct AudioClipTest : ::testing::Test {
    std::filesystem::path root;
    std::vector<std::string> lines;
    Log::Sink previous;

    void SetUp() override {
        // The process id keeps test processes that run at the same time out of each other's
        // folders.
        root = std::filesystem::temp_directory_path() / ("altuvo-clip-" + std::to_string(::getpid()));
        std::filesystem::create_directories(root / "Sounds");
        Resources::SetRoot(root);
        // The sink captures this fixture, so TearDown has to put the previous one back before the
        // fixture is gone.
        previous = Log::SetSink([this](Log::Level, std::string_view m) { lines.emplace_back(m); });
    }
    void TearDown() override {
        Log::SetSink(previous);
        std::filesystem::remove_all(root);
    }
    void Write(const std::string& relative, const std::string& bytes) {
        // Binary mode keeps newline bytes in the samples from being translated on platforms that
        // do so.
        std::ofstream(root / relative, std::ios::binary) << bytes;
    }
};

struct BadFile {
    const char* label;
    std::string bytes;
};

} // namespace

TEST_F(AudioClipTest, LoadsAWavByResourcePath) {
    // Six samples in two channels make three frames, and Sample takes the frame first, then the
    // channel. Values are divided by 32768, so 16384 reads as 0.5 and -32768 as exactly -1, while
    // 32767 falls just short of 1 and is compared with a tolerance.
    Write("Sounds/Click.wav", Wav({0, 16384, -16384, 32767, -32768, 8192}, 2, 22050));
    auto clip = AudioClip::Load("Sounds/Click");
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->Name(), "Click");
    EXPECT_EQ(clip->Channels(), 2);
    EXPECT_EQ(clip->Frequency(), 22050);
    EXPECT_EQ(clip->Frames(), 3u);
    EXPECT_FLOAT_EQ(clip->Length(), 3.0f / 22050.0f);
    EXPECT_FLOAT_EQ(clip->Sample(0, 1), 0.5f);
    EXPECT_FLOAT_EQ(clip->Sample(1, 0), -0.5f);
    EXPECT_NEAR(clip->Sample(1, 1), 1.0f, 1e-4);
    EXPECT_FLOAT_EQ(clip->Sample(2, 0), -1.0f);
    EXPECT_FLOAT_EQ(clip->Sample(3, 0), 0.0f);    // past the end
    EXPECT_FLOAT_EQ(clip->Sample(0, 2), 0.0f);    // no such channel
    EXPECT_FLOAT_EQ(clip->Sample(-1, 0), 0.0f);
    EXPECT_TRUE(lines.empty());
}

TEST_F(AudioClipTest, MissingFileLogsOneLineNamingThePath) {
    EXPECT_EQ(AudioClip::Load("Sounds/Nowhere"), nullptr);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("Sounds/Nowhere"), std::string::npos);

    lines.clear();
    EXPECT_EQ(AudioClip::Load("../../etc/passwd"), nullptr);   // outside the content folder
    EXPECT_EQ(lines.size(), 1u);
}

TEST_F(AudioClipTest, HostileFilesLogOneLineAndGiveNothing) {
    std::string garbage;
    // A fixed pattern, the same on every run: it starts 00 EF DE CD, so it can't pass for a RIFF
    // header.
    for (int i = 0; i < 4096; ++i) garbage += static_cast<char>((i * 7919) & 0xFF);
    // Each of the later rows breaks one thing in an otherwise well-formed file. The cut at 20
    // bytes falls just after the format chunk's size, and the 60 samples in six channels are ten
    // whole frames, so only the channel count is at fault.
    const std::vector<BadFile> cases = {
        {"garbage bytes", garbage},
        {"empty file", ""},
        {"cut-off header", Wav({1, 2, 3, 4}, 1, 44100).substr(0, 20)},
        {"six channels", Wav(std::vector<std::int16_t>(60, 1000), 6, 44100)},
        {"absurd sample rate", Wav({1, 2, 3, 4}, 1, 4000000)},
        {"no samples", Wav({}, 1, 44100)},
    };
    for (const BadFile& c : cases) {
        SCOPED_TRACE(c.label);
        lines.clear();
        Write("Sounds/Bad.wav", c.bytes);
        EXPECT_EQ(AudioClip::Load("Sounds/Bad"), nullptr);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find("Sounds/Bad"), std::string::npos);
    }
}

TEST_F(AudioClipTest, HeaderClaimingMoreDataThanTheFileHoldsLoadsWhatIsThere) {
    // The header claims nearly 2 GB and the file holds 6 bytes of samples; the length has to come
    // from what can be read.
    Write("Sounds/Short.wav", Wav({100, 200, 300}, 1, 44100, 0x7FFFFFF0u));
    auto clip = AudioClip::Load("Sounds/Short");
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->Frames(), 3u);
}

TEST_F(AudioClipTest, CreateChecksTheLayoutAndScrubsNonFiniteSamples) {
    struct Case {
        const char* label;
        std::vector<float> samples;
        int channels;
        int frequency;
    };
    // Three samples are a whole frame for three channels, so that row fails on the channel count
    // alone; in two channels they leave a frame half filled.
    const std::vector<Case> bad = {
        {"no samples", {}, 1, 48000},
        {"zero channels", {0.1f}, 0, 48000},
        {"three channels", {0.1f, 0.2f, 0.3f}, 3, 48000},
        {"zero rate", {0.1f}, 1, 0},
        {"half a frame", {0.1f, 0.2f, 0.3f}, 2, 48000},
    };
    for (const Case& c : bad) {
        SCOPED_TRACE(c.label);
        lines.clear();
        EXPECT_EQ(AudioClip::Create("Speech", c.samples, c.channels, c.frequency), nullptr);
        EXPECT_EQ(lines.size(), 1u);
    }

    auto clip = AudioClip::Create("Speech", {0.5f, std::nanf(""), INFINITY, -0.25f}, 1, 16000);
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->Name(), "Speech");
    // Bad values become silence in place and aren't removed, so the later samples keep their
    // position and the length still counts four.
    EXPECT_EQ(clip->Samples(), (std::vector<float>{0.5f, 0.0f, 0.0f, -0.25f}));
    EXPECT_FLOAT_EQ(clip->Length(), 4.0f / 16000.0f);
}
