// Screen fades: timing by game or real time, the volume ramps and their
// ends, the image switched off after a fade-in, and the events.
#include "PresentationFixture.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "toolbox/presentation/UIScreenFade.h"

using ostrane::toolbox::UIScreenFade;

struct FadeTest : PresentationTest {
    UIScreenFade* fade = nullptr;
    engine::CanvasGroup* group = nullptr;
    engine::Image* image = nullptr;
    void Make(bool fadeOnStart, float fadeTime = 0.5f) {
        engine::Node* n = Root("Fade");
        group = n->AddComponent<engine::CanvasGroup>();
        image = n->AddComponent<engine::Image>();
        fade = n->AddComponent<UIScreenFade>();
        fade->fadeOnStart = fadeOnStart;
        fade->m_fadeTime = fadeTime;
        // Awake ran at AddComponent; find the pieces added before it.
        fade->canvasGroup = group;
        fade->image = image;
    }
};

TEST_F(FadeTest, StartFadesInAndRampsTheVolumeUpThenDisablesTheImage) {
    Make(true);
    Frames(1);   // first frame: volume 0 -> 1 and the image from 1 to 0, both over 0.5 s
    EXPECT_NEAR(engine::AudioListener::volume, 0.25f, 1e-4f);
    EXPECT_NEAR(group->alpha, 1.0f - (3 * 0.0625f - 2 * 0.015625f), 1e-4f);   // smooth step at t = 0.25
    EXPECT_FALSE(fade->isOut);
    Frames(3);
    EXPECT_FLOAT_EQ(engine::AudioListener::volume, 1.0f);   // the ramp ends exactly at its final value
    EXPECT_FLOAT_EQ(group->alpha, 0.0f);
    EXPECT_FALSE(image->enabled);
    EXPECT_FALSE(group->blocksRaycasts);
}

TEST_F(FadeTest, OutMeasuresRealTimeWhenPausedAndGameTimeAtScaleOne) {
    // A fade's first step runs at once with the frame time of the frame it
    // starts in; outside a frame that is the last frame's.
    Make(false, 0.4f);
    Frames(1, 0.1f);   // the start ramp: volume 0 -> 0.25
    image->enabled = false;
    int outs = 0;
    fade->onFadeOut.AddListener([&] { ++outs; });
    engine::Time::timeScale = 0.0f;
    fade->Out(true, UIScreenFade::DEFAULT_FADE_TIME);
    EXPECT_TRUE(fade->isOut);
    EXPECT_EQ(outs, 1);
    EXPECT_TRUE(image->enabled);              // enabled when the fade-out starts
    EXPECT_TRUE(group->blocksRaycasts);
    Frames(1, 0.1f);                           // 0.2 s of real time while the game stands still
    EXPECT_NEAR(group->alpha, 0.5f, 1e-4f);   // smooth step at its middle
    EXPECT_NEAR(engine::AudioListener::volume, 0.125f, 1e-4f);   // from 0.25 towards 0
    Frames(3, 0.1f);
    EXPECT_FLOAT_EQ(group->alpha, 1.0f);
    EXPECT_FLOAT_EQ(engine::AudioListener::volume, 0.0f);

    // At time scale 0.5 a fade still follows real time; at 1 it follows game time.
    engine::Time::timeScale = 0.5f;
    fade->In(false, 0.8f);
    Frames(1, 0.1f);
    EXPECT_NEAR(group->alpha, 1.0f - 0.15625f, 1e-4f);   // t = 0.25 of real time
    engine::Time::timeScale = 1.0f;
    Frames(1, 0.1f);
    fade->Out(false, 0.8f);
    Frames(1, 0.1f);
    EXPECT_NEAR(group->alpha, 0.15625f, 1e-4f);
    EXPECT_TRUE(fade->isOut);
}

TEST_F(FadeTest, ANewFadeStopsTheRunningOne) {
    Make(false, 1.0f);
    Frames(1);
    fade->Out(false, -1);
    Frames(2);
    fade->In(false, -1);   // from 1 down, whatever the old one had reached
    Frames(1);
    EXPECT_NEAR(group->alpha, 1.0f - 0.15625f, 1e-4f);   // t = 0.25 of the new one, from 1
    EXPECT_FALSE(fade->isOut);
}
