// Output data and spectra computed from the clips at their play positions,
// and the loopback mix that the device renders.
#include <algorithm>
#include <numeric>
#include <ostream>

#include "AudioTestSupport.h"

using namespace engine;
using namespace audiotest;

namespace {

// One row of the output test. Pitch has to be a whole number because the test truncates it to an
// integer step and reads clip frames without interpolation. A pitch of 1.5 would give a step of 1
// and compare the wrong frames.
struct OutputCase {
    int channels;
    int outputChannel;
    float pitch;
    float volume;
};
// GoogleTest prints a parameter through this operator, so a failing case shows its settings as
// text.
std::ostream& operator<<(std::ostream& o, const OutputCase& c) {
    return o << c.channels << " channel clip, output " << c.outputChannel << ", pitch " << c.pitch << ", volume "
             << c.volume;
}

class AudioSourceOutput : public AudioSourceTest, public ::testing::WithParamInterface<OutputCase> {};

// Accumulates in double so that many small squares don't lose precision. The offset counts vector
// elements, and an offset at or past the end gives 0 instead of dividing by zero.
float Rms(const std::vector<float>& v, std::size_t from = 0) {
    double sum = 0.0;
    for (std::size_t i = from; i < v.size(); ++i) sum += static_cast<double>(v[i]) * v[i];
    return v.size() > from ? static_cast<float>(std::sqrt(sum / static_cast<double>(v.size() - from))) : 0.0f;
}

} // namespace

TEST_P(AudioSourceOutput, EqualsTheClipJustBeforeThePlayPositionTimesVolume) {
    const OutputCase c = GetParam();
    auto clip = Ramp(2.0f, c.channels);
    AudioSource* s = Source(clip);
    s->pitch = c.pitch;
    s->volume = c.volume;
    s->Play();
    Frames(3);
    const auto position = static_cast<std::ptrdiff_t>(3 * 800 * c.pitch);   // whole frames at these pitches
    // The expected samples below are computed from this position, so a wrong position ends the
    // test here.
    ASSERT_NEAR(s->GetTime() * kRate, static_cast<float>(position), 1e-2);

    std::vector<float> out(512);
    s->GetOutputData(out, c.outputChannel);
    // A mono clip feeds both outputs from its channel 0, while a stereo clip sends each channel to
    // the output of the same number.
    const int clipChannel = c.channels == 1 ? 0 : c.outputChannel;
    const auto step = static_cast<std::ptrdiff_t>(c.pitch);
    for (std::size_t j = 0; j < out.size(); ++j) {
        // The newest value lies one step before the play position, not on it. At pitch 2 the
        // position is 4800, so out[0] is frame 4800 - 512 * 2 = 3776 and out[511] is frame 4798.
        // The cast keeps the arithmetic signed.
        const std::ptrdiff_t frame = position - static_cast<std::ptrdiff_t>(out.size() - j) * step;
        ASSERT_NEAR(out[j], c.volume * clip->Sample(frame, clipChannel), 1e-5) << "sample " << j;
    }
}

// Covers both outputs for mono and for stereo. Only the last case has a step other than 1.
INSTANTIATE_TEST_SUITE_P(Layouts, AudioSourceOutput,
                         ::testing::Values(OutputCase{1, 0, 1.0f, 1.0f}, OutputCase{1, 1, 1.0f, 0.5f},
                                           OutputCase{2, 0, 1.0f, 0.25f}, OutputCase{2, 1, 1.0f, 1.0f},
                                           OutputCase{1, 0, 2.0f, 0.8f}));

TEST_F(AudioSourceTest, OutputDataIsSilentBeforeTheStartAndAfterTheEnd) {
    auto clip = Ramp(0.5f);
    AudioSource* s = Source(clip);
    // Filled with ones so that the zeros below prove the call writes to the buffer even when
    // nothing has played.
    std::vector<float> out(256, 1.0f);
    s->GetOutputData(out, 0);
    EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](float v) { return v == 0.0f; }));

    s->Play();
    Frames(1);   // 800 frames played: the oldest 1024 - 800 outputs come from before the start
    std::vector<float> longer(1024);
    s->GetOutputData(longer, 0);
    EXPECT_TRUE(std::all_of(longer.begin(), longer.begin() + 224, [](float v) { return v == 0.0f; }));
    // The clip's frame 0 is itself 0, so index 224 can't be told from silence. Frame 1, with the
    // value 0.001, is the first that shows where the sound begins.
    EXPECT_FLOAT_EQ(longer[224 + 1], clip->Sample(1, 0));

    // 41 frames of 800 make 32800, well past the clip's 24000, so the whole window lies after the
    // end.
    Frames(40);
    s->GetOutputData(out, 0);
    EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](float v) { return v == 0.0f; }));
    s->GetOutputData(out, 2);   // no such output channel
    EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](float v) { return v == 0.0f; }));
}

TEST_F(AudioSourceTest, OutputDataOfALoopWrapsAndAddsOneShots) {
    auto clip = Ramp(0.1f);   // 4800 frames
    auto shot = Ramp(1.0f);
    AudioSource* s = Source(clip);
    s->loop = true;
    s->Play();
    Frames(6);   // 4800 frames: exactly one round, position back at 0
    ASSERT_NEAR(s->GetTime(), 0.0f, 1e-6);
    std::vector<float> out(100);
    s->GetOutputData(out, 0);
    // The window ends at position 0 and so reaches back over the loop point, into frames 4700 to
    // 4799 of the round before. Without wrapping, it would look for frames before the start and
    // find silence.
    for (std::size_t j = 0; j < out.size(); ++j) ASSERT_FLOAT_EQ(out[j], clip->Sample(4700 + j, 0));

    s->PlayOneShot(shot, 0.5f);
    Frames(1);   // main at 800, one-shot at 800
    s->GetOutputData(out, 0);
    // The sum is expected unclamped: at frame 700 both ramps are 0.7, which gives 0.7 + 0.5 * 0.7
    // = 1.05.
    for (std::size_t j = 0; j < out.size(); ++j)
        ASSERT_NEAR(out[j], clip->Sample(700 + j, 0) + 0.5f * shot->Sample(700 + j, 0), 1e-5);
}

TEST_F(AudioSourceTest, SpectrumPeaksAtTheBinOfASine) {
    constexpr std::size_t bins = 1024;
    constexpr int bin = 40;
    // The formula spreads the bins over half the sample rate, 23.4375 Hz apart. A sine at this
    // frequency fits exactly 40 periods into 2048 samples, which keeps leakage low even with the
    // rectangular window.
    const float hz = static_cast<float>(bin) * kRate / (2.0f * bins);   // 937.5 Hz, the middle of bin 40
    AudioSource* s = Source(Sine(hz, 0.5f, 2.0f));
    s->Play();
    // 4800 frames have played by now, more than the 2048 samples behind 1024 bins, so no silence
    // from before the start gets into the spectrum.
    Frames(6);
    for (auto window : {AudioSource::FFTWindow::Rectangular, AudioSource::FFTWindow::Hanning,
                        AudioSource::FFTWindow::Hamming, AudioSource::FFTWindow::BlackmanHarris}) {
        std::vector<float> spectrum(bins);
        s->GetSpectrumData(spectrum, 0, window);
        const auto peak = std::max_element(spectrum.begin(), spectrum.end());
        EXPECT_EQ(peak - spectrum.begin(), bin) << "window " << static_cast<int>(window);
        // The peak has to equal the sine's amplitude for each window, so the gain of the window
        // must be divided out.
        EXPECT_NEAR(*peak, 0.5f, 0.01f) << "window " << static_cast<int>(window);
        EXPECT_LT(spectrum[bin * 3], 0.01f) << "window " << static_cast<int>(window);
    }
}

TEST_F(AudioSourceTest, SpectrumOfSilenceIsZero) {
    // Never played, so the analysed stretch is silent although the clip isn't.
    AudioSource* s = Source(Sine(1000.0f, 0.5f, 1.0f));
    std::vector<float> spectrum(1024, 1.0f);
    s->GetSpectrumData(spectrum, 0, AudioSource::FFTWindow::BlackmanHarris);
    EXPECT_FLOAT_EQ(*std::max_element(spectrum.begin(), spectrum.end()), 0.0f);
}

TEST_F(AudioSourceTest, LoopbackMixFollowsSourcesAndListenerVolume) {
    AudioSource* s = Source(Sine(440.0f, 0.25f, 5.0f));
    Frames(2);
    EXPECT_FLOAT_EQ(Rms(audio->LastMix()), 0.0f);

    s->Play();
    Frames(3);
    ASSERT_EQ(audio->LastMix().size(), 2u * 800u);
    // Kept as the reference for the ratio below, so the volume check doesn't depend on the
    // absolute level of the mix.
    const float full = Rms(audio->LastMix());
    EXPECT_GT(full, 0.05f);

    AudioListener::volume = 0.5f;
    Frames(3);   // gain changes are smoothed over the first frame after them
    EXPECT_NEAR(Rms(audio->LastMix()) / full, 0.5f, 0.05f);

    AudioListener::volume = 1.0f;
    s->Stop();
    Frames(2);
    // Leaves out the first 400 of the 1600 values in the mix and measures the rest.
    EXPECT_LT(Rms(audio->LastMix(), 400), 1e-4f);
}

TEST_F(AudioSourceTest, AFrameTakesTheWholeFrameTimeInOutputFrames) {
    AudioSource* s = Source(Ramp(30.0f));
    s->Play();
    // 1/7 s does not divide into whole output frames; the remainder carries
    // over so no time is lost.
    Frames(70, 1.0f / 7.0f);
    // Each step is 6857.14 output frames. Dropping the fraction would lose about 10 frames over 70
    // steps, far more than the one frame allowed here.
    EXPECT_NEAR(s->GetTime(), 10.0f, 1.0f / kRate);
    Frames(1, 3.0f);   // a long hitch still advances play by all of it
    EXPECT_NEAR(s->GetTime(), 13.0f, 1e-3);
}
