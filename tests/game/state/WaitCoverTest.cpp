// The wait cover: Show and Hide replace the cover's fader, so each jumps to
// its far end first and then fades over one second as the menu advances it.
#include <gtest/gtest.h>

#include "menu/MainScreen.h"

namespace {

// What the menu object does to the cover every frame.
// Frames of 1/8 s add up exactly, so a run ends on the very frame it should.
void Advance(float seconds, float frame = 0.125f) {
    for (float t = 0; t < seconds - 1e-4f; t += frame) MainScreen::inOut.Update(frame);
}

void RunOut() { Advance(2.0f); }

} // namespace

TEST(WaitCoverTest, ShowFadesInFromHiddenOverOneSecond) {
    MainScreen::Hide();
    RunOut();
    ASSERT_EQ(MainScreen::inOut.GetValue(), 0.0f);
    MainScreen::timer = 3.7f;

    MainScreen::Show();
    EXPECT_FLOAT_EQ(MainScreen::timer, -0.05f) << "the clouds start over";
    EXPECT_EQ(MainScreen::inOut.GetValue(), 0.0f);
    EXPECT_TRUE(MainScreen::inOut.IsFading());
    Advance(0.5f);
    EXPECT_NEAR(MainScreen::inOut.GetValue(), 0.5f, 1e-4f);
    EXPECT_NEAR(MainScreen::CoverOpacity(), 0.5f, 1e-4f);
    Advance(0.5f);
    EXPECT_EQ(MainScreen::inOut.GetValue(), 1.0f);
    EXPECT_FALSE(MainScreen::inOut.IsFading());
}

TEST(WaitCoverTest, HideFadesOutFromCoveredOverOneSecondAndLeavesTheClouds) {
    MainScreen::timer = 0.4f;
    MainScreen::Hide();
    EXPECT_FLOAT_EQ(MainScreen::timer, 0.4f);
    EXPECT_EQ(MainScreen::inOut.GetValue(), 1.0f);
    EXPECT_TRUE(MainScreen::inOut.IsFading());
    Advance(0.25f);
    EXPECT_NEAR(MainScreen::inOut.GetValue(), 0.75f, 1e-4f);
    EXPECT_NEAR(MainScreen::CoverOpacity(), 0.8536f, 1e-4f) << "drawn eased";
    Advance(0.75f);
    EXPECT_EQ(MainScreen::inOut.GetValue(), 0.0f);
    EXPECT_FALSE(MainScreen::inOut.IsFading());
    EXPECT_EQ(MainScreen::CoverOpacity(), 0.0f);
}

TEST(WaitCoverTest, EachCallJumpsToItsFarEndWhateverTheCoverShows) {
    struct Case {
        const char* name;
        void (*before)();   // state the cover is in when the call comes
        void (*call)();
        float jumpTo;       // value right after the call
        float halfWay;      // value 0.5 s later
    } cases[] = {
        {"Hide while already hidden", [] { MainScreen::Hide(); RunOut(); }, MainScreen::Hide, 1.0f, 0.5f},
        {"Show while already on", [] { MainScreen::Show(); RunOut(); }, MainScreen::Show, 0.0f, 0.5f},
        {"Hide half-way through Show", [] { MainScreen::Show(); Advance(0.5f); }, MainScreen::Hide, 1.0f, 0.5f},
        {"Show half-way through Hide", [] { MainScreen::Hide(); Advance(0.5f); }, MainScreen::Show, 0.0f, 0.5f},
        {"Show at program start (cover on, idle)", [] {}, MainScreen::Show, 0.0f, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.before();
        c.call();
        EXPECT_EQ(MainScreen::inOut.GetValue(), c.jumpTo);
        EXPECT_TRUE(MainScreen::inOut.IsFading());
        Advance(0.5f);
        EXPECT_NEAR(MainScreen::inOut.GetValue(), c.halfWay, 1e-4f);
    }
}

TEST(WaitCoverTest, ShowThenHideAfterHalfASecondGoesBackToFullyOn) {
    MainScreen::Show();
    Advance(0.5f);
    ASSERT_NEAR(MainScreen::inOut.GetValue(), 0.5f, 1e-4f);
    MainScreen::Hide();
    EXPECT_EQ(MainScreen::inOut.GetValue(), 1.0f) << "jumps to fully on before fading out";
    for (float expected : {0.75f, 0.5f, 0.25f, 0.0f}) {
        Advance(0.25f);
        EXPECT_NEAR(MainScreen::inOut.GetValue(), expected, 1e-6f);
    }
    EXPECT_FALSE(MainScreen::inOut.IsFading());
}
