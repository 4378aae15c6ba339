// WAV answers to samples, on small crafted files: layouts that convert, and
// short, truncated or lying files that are refused without reading past
// their end.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/platform/Platform.h"
#include "toolbox/speech/SpeechManager.h"
#include "toolbox/speech/WavWriter.h"

using ostrane::SpeechManager;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Writes the lowest byte first, as RIFF demands: 0x12345678 becomes 78 56 34 12.
void Put32(Bytes& b, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void Put16(Bytes& b, std::uint16_t v) {
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}
// Copies exactly four characters without a terminator, so shorter tags need their trailing space,
// as in "fmt ".
void Tag(Bytes& b, const char* t) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(t[i]));
}

// The defaults describe a valid file, so a test names just the fields it changes, for example
// {.channels = 3}.
struct Fmt {
    std::uint16_t tag = 1;
    std::uint16_t channels = 1;
    std::uint32_t rate = 24000;
    std::uint16_t bits = 16;
};

Bytes FmtChunk(const Fmt& f) {
    Bytes b;
    Tag(b, "fmt ");
    // The size of the body that follows: 2 + 2 + 4 + 4 + 2 + 2 = 16 bytes.
    Put32(b, 16);
    Put16(b, f.tag);
    Put16(b, f.channels);
    Put32(b, f.rate);
    // Bytes a second, 24000 * 1 * 16 / 8 = 48000 with the defaults; the next field is the bytes of
    // one sample across all channels, here 2.
    Put32(b, f.rate * f.channels * f.bits / 8);
    Put16(b, static_cast<std::uint16_t>(f.channels * f.bits / 8));
    Put16(b, f.bits);
    return b;
}

// Builds a chunk whose header can lie: claimedSize replaces the true size in the header while the
// body stays as given.
Bytes Chunk(const char* tag, const Bytes& body, std::optional<std::uint32_t> claimedSize = std::nullopt) {
    Bytes b;
    Tag(b, tag);
    Put32(b, claimedSize.value_or(static_cast<std::uint32_t>(body.size())));
    b.insert(b.end(), body.begin(), body.end());
    // The padding byte is not counted in the size field, so a reader has to skip it on its own.
    // With a claimed size none is added.
    if (!claimedSize && (body.size() & 1)) b.push_back(0);   // padding of an odd chunk
    return b;
}

Bytes Riff(const std::vector<Bytes>& chunks) {
    Bytes body;
    Tag(body, "WAVE");
    for (const Bytes& c : chunks) body.insert(body.end(), c.begin(), c.end());
    Bytes b;
    Tag(b, "RIFF");
    // The size counts the "WAVE" tag and the chunks, but not the 8 bytes of "RIFF" and the size
    // itself.
    Put32(b, static_cast<std::uint32_t>(body.size()));
    b.insert(b.end(), body.begin(), body.end());
    return b;
}

Bytes Pcm16(const std::vector<std::int16_t>& samples) {
    Bytes b;
    // The cast keeps the bit pattern, so -32768 is written as 0x8000.
    for (std::int16_t s : samples) Put16(b, static_cast<std::uint16_t>(s));
    return b;
}

// Count and frequency start at -1, a value no successful conversion gives, so a test can tell that
// they were really written.
struct Decoded {
    bool ok = false;
    std::vector<float> samples;
    int count = -1;
    int frequency = -1;
    std::string error;
};

Decoded Decode(const Bytes& wav) {
    Decoded d;
    d.ok = SpeechManager::AudioWithHeaderToSamples(wav, d.samples, d.count, d.frequency, d.error);
    return d;
}

} // namespace

TEST(WavConversion, OneSecondOfMono24kHz) {
    // 48000 bytes at 2 bytes a sample are 24000 samples, one second at 24000 Hz.
    const Decoded d = Decode(Riff({FmtChunk({}), Chunk("data", Bytes(48000, 0))}));
    ASSERT_TRUE(d.ok) << d.error;
    EXPECT_EQ(d.count, 24000);
    EXPECT_EQ(d.frequency, 24000);
    EXPECT_EQ(d.samples.size(), 24000u);
    const auto clip = SpeechManager::ToClip("Speech", d.samples, d.count, d.frequency);
    ASSERT_TRUE(clip);
    EXPECT_FLOAT_EQ(clip->Length(), 1.0f);
    EXPECT_EQ(clip->Channels(), 1);
}

TEST(WavConversion, LayoutsThatConvert) {
    // 16-bit values are divided by 32768, so 16384 gives 0.5 and the largest value stays just
    // below 1. 8-bit values are unsigned around 128: 192 gives (192 - 128) / 128 = 0.5. In the
    // odd-sized data, the bytes 0 and 64 form 0x4000, or 0.5, and the 7 is dropped.
    const struct {
        const char* what;
        Bytes wav;
        std::vector<float> expected;
        int frequency;
    } table[] = {
        {"16-bit mono", Riff({FmtChunk({}), Chunk("data", Pcm16({0, 16384, -32768, 32767}))}),
         {0.0f, 0.5f, -1.0f, 32767.0f / 32768.0f}, 24000},
        {"16-bit stereo keeps the first channel",
         Riff({FmtChunk({.channels = 2, .rate = 16000}), Chunk("data", Pcm16({100, -5, 200, -5, 300, -5}))}),
         {100 / 32768.0f, 200 / 32768.0f, 300 / 32768.0f}, 16000},
        {"8-bit mono (unsigned)", Riff({FmtChunk({.rate = 8000, .bits = 8}), Chunk("data", Bytes{128, 192, 0, 255})}),
         {0.0f, 0.5f, -1.0f, 127 / 128.0f}, 8000},
        {"8-bit stereo", Riff({FmtChunk({.channels = 2, .rate = 8000, .bits = 8}), Chunk("data", Bytes{192, 1, 64, 1})}),
         {0.5f, -0.5f}, 8000},
        {"a LIST chunk before data is skipped",
         Riff({FmtChunk({}), Chunk("LIST", Bytes{'I', 'N', 'F', 'O', 1, 2, 3, 4}), Chunk("data", Pcm16({8192}))}),
         {0.25f}, 24000},
        {"an odd-sized chunk is padded", Riff({Chunk("junk", Bytes{1, 2, 3}), FmtChunk({}), Chunk("data", Pcm16({8192}))}),
         {0.25f}, 24000},
        {"an odd data size drops the half sample", Riff({FmtChunk({}), Chunk("data", Bytes{0, 64, 7})}), {0.5f}, 24000},
        {"trailing chunks after data are not samples",
         Riff({FmtChunk({}), Chunk("data", Pcm16({8192})), Chunk("LIST", Bytes(20, 0x7F))}), {0.25f}, 24000},
    };
    for (const auto& row : table) {
        const Decoded d = Decode(row.wav);
        ASSERT_TRUE(d.ok) << row.what << ": " << d.error;
        EXPECT_EQ(d.frequency, row.frequency) << row.what;
        // Must stop on a mismatch, because the loop below indexes both vectors by the expected
        // size.
        ASSERT_EQ(d.samples.size(), row.expected.size()) << row.what;
        EXPECT_EQ(d.count, static_cast<int>(row.expected.size())) << row.what;
        for (std::size_t i = 0; i < row.expected.size(); ++i)
            EXPECT_NEAR(d.samples[i], row.expected[i], 1e-6f) << row.what << " sample " << i;
    }
}

TEST(WavConversion, BadFilesAreRefusedWithAReason) {
    const Bytes good = Riff({FmtChunk({}), Chunk("data", Pcm16({1, 2, 3, 4}))});
    // The RIFF header takes 12 bytes and the chunk header 8, so the fmt body runs from 20 to 36
    // and byte 30 falls inside it.
    Bytes truncated(good.begin(), good.begin() + 30);   // inside the fmt chunk
    // The data chunk still says 8 bytes while 5 are left.
    Bytes cutData(good.begin(), good.end() - 3);         // data shorter than it says
    // Sizes have to be checked against the bytes that remain: adding 0xFFFFFFF0 to a 32-bit
    // position would wrap round and seem to fit. The order of the chunks counts too, as data can't
    // be read before fmt has told its layout.
    const struct {
        const char* what;
        Bytes wav;
        const char* reason;
    } table[] = {
        {"empty", Bytes{}, "not a RIFF WAVE"},
        {"shorter than the RIFF header", Bytes{'R', 'I', 'F', 'F', 0, 0}, "not a RIFF WAVE"},
        {"an error text instead of audio", Bytes{'U', 'n', 'a', 'u', 't', 'h', 'o', 'r', 'i', 'z', 'e', 'd', '!'},
         "not a RIFF WAVE"},
        {"truncated inside fmt", truncated, "remaining bytes"},
        {"data cut short", cutData, "remaining bytes"},
        {"a data chunk that claims 4 GB", Riff({FmtChunk({}), Chunk("data", Pcm16({1, 2}), 0xFFFFFFF0u)}),
         "remaining bytes"},
        {"a LIST chunk that claims more than the file",
         Riff({FmtChunk({}), Chunk("LIST", Bytes{1, 2, 3, 4}, 1000000u), Chunk("data", Pcm16({1}))}), "remaining bytes"},
        {"no data chunk", Riff({FmtChunk({})}), "without a \"data\" chunk"},
        {"data before fmt", Riff({Chunk("data", Pcm16({1})), FmtChunk({})}), "before its \"fmt \""},
        {"float samples", Riff({FmtChunk({.tag = 3, .bits = 32}), Chunk("data", Bytes(8, 0))}), "not PCM"},
        {"mu-law", Riff({FmtChunk({.tag = 7, .bits = 8}), Chunk("data", Bytes(8, 0))}), "not PCM"},
        {"three channels", Riff({FmtChunk({.channels = 3}), Chunk("data", Bytes(12, 0))}), "3 channels"},
        {"no channels", Riff({FmtChunk({.channels = 0}), Chunk("data", Bytes(12, 0))}), "0 channels"},
        {"24-bit samples", Riff({FmtChunk({.bits = 24}), Chunk("data", Bytes(12, 0))}), "24-bit"},
        {"a rate of 0 Hz", Riff({FmtChunk({.rate = 0}), Chunk("data", Bytes(4, 0))}), "sample rate"},
        {"a short fmt chunk", Riff({Chunk("fmt ", Bytes{1, 0, 1, 0}), Chunk("data", Bytes(4, 0))}), "too short"},
    };
    for (const auto& row : table) {
        const Decoded d = Decode(row.wav);
        EXPECT_FALSE(d.ok) << row.what;
        // Looks for a part of the message, so its wording may change around the reason.
        EXPECT_NE(d.error.find(row.reason), std::string::npos) << row.what << ": " << d.error;
        // A refusal must not leave samples behind that a caller could take for audio.
        EXPECT_TRUE(d.samples.empty()) << row.what;
    }
}

TEST(WavConversion, RawPcmToSamples) {
    const Bytes mono = Pcm16({16384, -16384, 0});
    int count = -1;
    std::vector<float> s = SpeechManager::FixedRAWAudioToSamples(mono, 1, 16, count);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(s, (std::vector<float>{0.5f, -0.5f, 0.0f}));

    // With two channels the first of each pair is kept, so four values give two samples and the 1s
    // disappear.
    s = SpeechManager::FixedRAWAudioToSamples(Pcm16({16384, 1, -16384, 1}), 2, 16, count);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(s, (std::vector<float>{0.5f, -0.5f}));

    // A resolution of 4 bits gives no samples and a count of 0.
    s = SpeechManager::FixedRAWAudioToSamples(mono, 1, 4, count);
    EXPECT_EQ(count, 0);
    EXPECT_TRUE(s.empty());

    // An 8-bit resolution would count twice the samples the bytes hold: cut
    // to what is there rather than read past the end.
    s = SpeechManager::FixedRAWAudioToSamples(Bytes{0, 64, 0}, 1, 8, count);
    // Three bytes hold one whole 16-bit sample, 0x4000, and the odd byte at the end is left out.
    EXPECT_EQ(count, 1);
    EXPECT_EQ(s.size(), 1u);
}

TEST(WavConversion, ByteHelpers) {
    const Bytes b{0x78, 0x56, 0x34, 0x12, 0xFF};
    EXPECT_EQ(SpeechManager::BytesToInt(b, 0), 0x12345678);
    // Four bytes are needed, but from offset 2 just three of the five are left. An offset beyond
    // the end throws in the same way.
    EXPECT_THROW(SpeechManager::BytesToInt(b, 2), std::out_of_range);
    EXPECT_THROW(SpeechManager::BytesToInt(b, 100), std::out_of_range);
    // The low byte comes first: 0x00 and 0x80 form 0x8000, which is -32768 as a signed value and
    // so -1.
    EXPECT_FLOAT_EQ(SpeechManager::BytesToFloat(0x00, 0x80), -1.0f);
    EXPECT_FLOAT_EQ(SpeechManager::BytesToFloat(0x00, 0x40), 0.5f);
}

TEST(WavConversion, PitchAndRateDeltasRoundHalfToEven) {
    // The delta is (factor - 1) * 100. 12.5 goes to 12, 37.5 to 38 and -12.5 to -12, each to the
    // even neighbour. These factors are exact in binary, so the halves are true halves.
    const struct {
        float factor;
        int delta;
    } table[] = {{1.125f, 12}, {1.375f, 38}, {0.5f, -50}, {1.0f, 0}, {1.5f, 50}, {3.0f, 200}, {0.875f, -12}};
    for (const auto& row : table) EXPECT_EQ(SpeechManager::Delta(row.factor), row.delta) << row.factor;
}

TEST(WavConversion, SavedClipIsTrimmedAndNamedWav) {
    const auto dir = std::filesystem::temp_directory_path() / ("altuvo-wav-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    engine::Platform::SetDataDir(dir);
    // Two zeros lead and one trails, so trimming leaves the two values in the middle.
    const auto clip = engine::AudioClip::Create("c", {0.0f, 0.0f, 0.5f, -0.25f, 0.0f}, 1, 16000);
    ASSERT_TRUE(clip);
    ASSERT_TRUE(SpeechManager::SaveAudioClip(*clip, "speech"));
    // The name was given without an extension, so no file may appear under the bare name.
    EXPECT_FALSE(std::filesystem::exists(dir / "speech"));
    std::ifstream in(dir / "speech.wav", std::ios::binary);
    const Bytes saved((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Reads the file back with the converter under test, so writer and reader have to agree on the
    // layout.
    const Decoded d = Decode(saved);
    ASSERT_TRUE(d.ok) << d.error;
    EXPECT_EQ(d.frequency, 16000);
    ASSERT_EQ(d.count, 2);
    // One 16-bit step is about 0.00003, so a tolerance of 0.0001 allows for the rounding done when
    // saving.
    EXPECT_NEAR(d.samples[0], 0.5f, 1e-4f);
    EXPECT_NEAR(d.samples[1], -0.25f, 1e-4f);
    // An extension in capitals counts as present: the name keeps its case and gets no second
    // ".wav".
    EXPECT_EQ(SpeechManager::WavPath("x.WAV"), dir / "x.WAV");
    std::filesystem::remove_all(dir);
}
