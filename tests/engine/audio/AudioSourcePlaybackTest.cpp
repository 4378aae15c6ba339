// Play positions, ends, loops, one-shots and pauses of AudioSource, advanced
// by the headless Audio service one frame at a time.
#include <ostream>

#include "AudioTestSupport.h"

using namespace engine;
using namespace audiotest;

namespace {

struct EndCase {
    float pitch;
    int clipRate;
    int framesToEnd;   // frames of 1/60 s after which a 1 s clip has ended
};
std::ostream& operator<<(std::ostream& o, const EndCase& c) {
    return o << "pitch " << c.pitch << " at " << c.clipRate << " Hz";
}

class AudioSourceEnd : public AudioSourceTest, public ::testing::WithParamInterface<EndCase> {};

} // namespace

TEST_F(AudioSourceTest, HeadlessServiceMixesOnTheLoopbackDevice) {
    EXPECT_TRUE(audio->IsLoopback());
    EXPECT_TRUE(audio->HasDevice());
    EXPECT_EQ(Audio::outputSampleRate, kRate);
}

TEST_P(AudioSourceEnd, OneSecondClipEndsAfterItsLengthDividedByPitch) {
    const EndCase c = GetParam();
    AudioSource* s = Source(Ramp(1.0f, 1, c.clipRate));
    s->pitch = c.pitch;
    s->Play();
    Frames(c.framesToEnd - 1);
    EXPECT_TRUE(s->IsPlaying());
    EXPECT_NEAR(s->GetTime(), (c.framesToEnd - 1) * kFrame * c.pitch, 1e-4);
    Frames(2);   // one frame of slack for rounding at the very end
    EXPECT_FALSE(s->IsPlaying());
    EXPECT_FLOAT_EQ(s->GetTime(), 0.0f);
}

INSTANTIATE_TEST_SUITE_P(Pitches, AudioSourceEnd,
                         ::testing::Values(EndCase{1.0f, kRate, 60}, EndCase{2.0f, kRate, 30},
                                           EndCase{0.5f, 22050, 120}, EndCase{2.0f, 44100, 30},
                                           EndCase{0.4f, 44100, 150}));

TEST_F(AudioSourceTest, TimeFollowsFramesAndCanBeSet) {
    AudioSource* s = Source(Ramp(2.0f));
    s->Play();
    Frames(12);
    EXPECT_NEAR(s->GetTime(), 12 * kFrame, 1e-5);

    s->SetTime(1.5f);   // jump while playing
    EXPECT_FLOAT_EQ(s->GetTime(), 1.5f);
    Frames(6);
    EXPECT_NEAR(s->GetTime(), 1.5f + 6 * kFrame, 1e-5);

    s->SetTime(5.0f);   // past the end: clamped, and the sound ends on the next frame
    EXPECT_FLOAT_EQ(s->GetTime(), 2.0f);
    Frames(1);
    EXPECT_FALSE(s->IsPlaying());
}

TEST_F(AudioSourceTest, TimeSetWhileStoppedIsWherePlayStarts) {
    AudioSource* s = Source(Ramp(10.0f));
    s->SetTime(6.14f);
    EXPECT_FALSE(s->IsPlaying());
    s->Play();
    EXPECT_NEAR(s->GetTime(), 6.14f, 1e-5);
    Frames(3);
    EXPECT_NEAR(s->GetTime(), 6.14f + 3 * kFrame, 1e-5);

    s->Play();   // Play while playing starts over
    EXPECT_FLOAT_EQ(s->GetTime(), 0.0f);
}

TEST_F(AudioSourceTest, LoopWrapsAndKeepsPlaying) {
    AudioSource* s = Source(Ramp(1.0f));
    s->loop = true;
    s->Play();
    Frames(90);
    EXPECT_TRUE(s->IsPlaying());
    EXPECT_NEAR(s->GetTime(), 0.5f, 1e-4);

    s->loop = false;   // the current round still plays to its end
    Frames(29);
    EXPECT_TRUE(s->IsPlaying());
    Frames(2);
    EXPECT_FALSE(s->IsPlaying());
}

TEST_F(AudioSourceTest, OneShotPlaysOverTheCurrentSoundWithoutStoppingIt) {
    AudioSource* s = Source(Ramp(1.0f));
    s->loop = true;
    s->Play();
    Frames(6);
    s->PlayOneShot(Ramp(0.25f));
    EXPECT_NEAR(s->GetTime(), 6 * kFrame, 1e-5);
    Frames(6);
    EXPECT_TRUE(s->IsPlaying());
    EXPECT_NEAR(s->GetTime(), 12 * kFrame, 1e-5);

    s->loop = false;
    Frames(60);   // the main sound ends; a long one-shot alone keeps the source playing
    s->PlayOneShot(Ramp(2.0f));
    EXPECT_TRUE(s->IsPlaying());
    s->Stop();   // Stop also silences one-shots
    EXPECT_FALSE(s->IsPlaying());
}

TEST_F(AudioSourceTest, OneShotEndsOnItsOwn) {
    AudioSource* s = Source(nullptr);
    s->pitch = 2.0f;   // one-shots follow the source's pitch
    s->PlayOneShot(Ramp(0.5f));
    Frames(14);
    EXPECT_TRUE(s->IsPlaying());
    Frames(2);
    EXPECT_FALSE(s->IsPlaying());
}

TEST_F(AudioSourceTest, PauseHoldsThePositionAndUnpauseGoesOn) {
    AudioSource* s = Source(Ramp(2.0f));
    s->Play();
    Frames(10);
    s->Pause();
    EXPECT_FALSE(s->IsPlaying());
    Frames(30);
    EXPECT_NEAR(s->GetTime(), 10 * kFrame, 1e-5);
    s->UnPause();
    Frames(5);
    EXPECT_TRUE(s->IsPlaying());
    EXPECT_NEAR(s->GetTime(), 15 * kFrame, 1e-5);
}

TEST_F(AudioSourceTest, ListenerPauseHoldsSourcesThatDoNotIgnoreIt) {
    AudioSource* held = Source(Ramp(2.0f));
    AudioSource* free = Source(Ramp(2.0f));
    free->ignoreListenerPause = true;
    held->Play();
    free->Play();
    AudioListener::pause = true;
    Frames(10);
    EXPECT_FLOAT_EQ(held->GetTime(), 0.0f);
    EXPECT_TRUE(held->IsPlaying());   // held, not stopped: it goes on when the pause ends
    EXPECT_NEAR(free->GetTime(), 10 * kFrame, 1e-5);
    AudioListener::pause = false;
    Frames(10);
    EXPECT_NEAR(held->GetTime(), 10 * kFrame, 1e-5);
}

TEST_F(AudioSourceTest, InactiveNodeHoldsItsSources) {
    AudioSource* s = Source(Ramp(2.0f));
    s->Play();
    Frames(3);
    node->SetActive(false);
    Frames(10);
    EXPECT_NEAR(s->GetTime(), 3 * kFrame, 1e-5);
    node->SetActive(true);
    Frames(3);
    EXPECT_NEAR(s->GetTime(), 6 * kFrame, 1e-5);
}

TEST_F(AudioSourceTest, ChangingTheClipStopsTheMainSound) {
    AudioSource* s = Source(Ramp(2.0f));
    s->Play();
    Frames(3);
    s->clip = Ramp(1.0f);
    EXPECT_FALSE(s->IsPlaying());
    s->SetTime(0.25f);   // clip, then position, then Play: starts there in the new clip
    s->Play();
    EXPECT_NEAR(s->GetTime(), 0.25f, 1e-5);
    EXPECT_TRUE(s->IsPlaying());
}

TEST_F(AudioSourceTest, PlayWithoutClipAndDestroyedSourceAreHarmless) {
    AudioSource* s = Source(nullptr);
    s->Play();
    s->PlayOneShot(nullptr);
    EXPECT_FALSE(s->IsPlaying());

    AudioSource* gone = Source(Ramp(1.0f));
    gone->Play();
    Frames(1);
    Destroy(node);
    Frames(2);   // the device voice of the destroyed source is released on the next mix
    EXPECT_TRUE(AudioSource::All().empty());
}

TEST_F(AudioSourceTest, ZeroPitchFreezesAndOutOfRangeValuesAreClamped) {
    AudioSource* s = Source(Ramp(100.0f));
    s->pitch = 0.0f;
    s->Play();
    Frames(5);
    EXPECT_FLOAT_EQ(s->GetTime(), 0.0f);
    EXPECT_TRUE(s->IsPlaying());
    s->pitch = 1000.0f;
    Frames(1);
    EXPECT_NEAR(s->GetTime(), AudioSource::maxPitch * kFrame, 1e-4);
    s->pitch = std::nanf("");
    s->SetTime(-3.0f);
    EXPECT_FLOAT_EQ(s->GetTime(), 0.0f);
    Frames(1);
    EXPECT_NEAR(s->GetTime(), kFrame, 1e-5);   // a NaN pitch plays at normal speed
}
