// Frame transitions of pointer, keys and touches as the input services feed them.
#include <gtest/gtest.h>

#include "engine/input/Input.h"
#include "engine/input/TouchScreenKeyboard.h"

using namespace engine;

namespace {
// Input keeps its state in static members, so each test resets it first. The frame number starts
// at 0 in every fresh fixture, which makes the first NextFrame frame 1.
struct InputTest : ::testing::Test {
    std::int64_t frame = 0;
    void SetUp() override { Input::Reset(); }
    void NextFrame() { Input::BeginFrame(++frame); }
};
} // namespace

TEST_F(InputTest, ButtonDownHeldUpFollowTheFrames) {
    NextFrame();
    // The pointer moves before the press because pressPosition records where the pointer is when
    // the button goes down.
    Input::MoveMouse({10.0f, 20.0f});
    Input::SetMouseButton(0, true);
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_TRUE(Input::GetMouseButton(0));
    EXPECT_FALSE(Input::GetMouseButtonUp(0));
    EXPECT_EQ(Input::pressPosition, glm::vec2(10.0f, 20.0f));

    NextFrame();   // still held: no new transition
    EXPECT_FALSE(Input::GetMouseButtonDown(0));
    EXPECT_TRUE(Input::GetMouseButton(0));

    // The release arrives in a frame that has already been queried. Up becomes true at once and
    // stays so until the next BeginFrame.
    Input::SetMouseButton(0, false);
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    EXPECT_FALSE(Input::GetMouseButton(0));
    NextFrame();
    EXPECT_FALSE(Input::GetMouseButtonUp(0));
}

TEST_F(InputTest, PressAndReleaseInOneFrameReportBoth) {
    NextFrame();
    Input::SetMouseButton(0, true);
    // A quick tap must not get lost between two frames: both transitions stay on record until the
    // next frame, while the held state keeps only the last value, false.
    Input::SetMouseButton(0, false);
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    EXPECT_FALSE(Input::GetMouseButton(0));
}

TEST_F(InputTest, SecondBeginOfTheSameFrameKeepsItsInput) {
    NextFrame();
    Input::SetKey(Key::Escape, true);
    Input::AddText("ab");
    // The frame number is unchanged, so this call must not clear what the first service has
    // already fed in.
    Input::BeginFrame(frame);   // a second input service starting the same frame
    EXPECT_TRUE(Input::GetKeyDown(Key::Escape));
    EXPECT_EQ(Input::inputString, "ab");
    NextFrame();
    // A new frame number clears the transition and the typed text but not the held state, since no
    // release came.
    EXPECT_FALSE(Input::GetKeyDown(Key::Escape));
    EXPECT_TRUE(Input::GetKey(Key::Escape));
    EXPECT_EQ(Input::inputString, "");
}

TEST_F(InputTest, MouseDeltaIsTheMovementOfThisFrame) {
    NextFrame();
    Input::MoveMouse({100.0f, 100.0f});
    NextFrame();
    Input::MoveMouse({110.0f, 95.0f});
    Input::MoveMouse({130.0f, 90.0f});
    // Both moves of the frame add up, measured from the last position of the frame before: x 130 -
    // 100 = 30, y 90 - 100 = -10.
    EXPECT_EQ(Input::mouseDelta, glm::vec2(30.0f, -10.0f));
    NextFrame();
    EXPECT_EQ(Input::mouseDelta, glm::vec2(0.0f, 0.0f));
}

TEST_F(InputTest, KeyRepeatCountsAsDownAgainAndBadKeysAreIgnored) {
    NextFrame();
    Input::SetKey(Key::Backspace, true);
    NextFrame();
    // The key was never released, so only the repeat can make it count as down again in this
    // frame.
    Input::RepeatKey(Key::Backspace);
    EXPECT_TRUE(Input::GetKeyDown(Key::Backspace));
    Input::SetKey(static_cast<Key>(9999), true);   // outside the table
    EXPECT_FALSE(Input::GetKey(static_cast<Key>(9999)));
    EXPECT_FALSE(Input::GetKeyDown(Key::None));
    EXPECT_FALSE(Input::GetMouseButton(7));
}

TEST_F(InputTest, TouchPhasesAcrossFrames) {
    NextFrame();
    Input::TouchDown(5, {10.0f, 10.0f});
    ASSERT_EQ(Input::TouchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, Touch::Phase::Began);

    NextFrame();
    EXPECT_EQ(Input::GetTouch(0).phase, Touch::Phase::Stationary);
    Input::TouchMove(5, {14.0f, 7.0f});
    EXPECT_EQ(Input::GetTouch(0).phase, Touch::Phase::Moved);
    EXPECT_EQ(Input::GetTouch(0).deltaPosition, glm::vec2(4.0f, -3.0f));

    NextFrame();
    Input::TouchUp(5, {14.0f, 7.0f});
    EXPECT_EQ(Input::GetTouch(0).phase, Touch::Phase::Ended);   // reported in the frame it ends
    // An ended touch stays listed for the frame in which it ends and is dropped when the next one
    // begins.
    NextFrame();
    EXPECT_EQ(Input::TouchCount(), 0);
    EXPECT_EQ(Input::GetTouch(0).phase, Touch::Phase::Canceled);   // out of range
}

TEST_F(InputTest, ScreenSizeStaysPositiveAndUnknownDensityIsZero) {
    // Zero and negative sizes are raised to 1, and a negative density becomes 0.
    Input::SetScreen(0, -5, -1.0f);
    EXPECT_EQ(Input::screenWidth, 1);
    EXPECT_EQ(Input::screenHeight, 1);
    EXPECT_EQ(Input::dpi, 0.0f);
    Input::SetScreen(1920, 1080, 441.0f);
    EXPECT_EQ(Input::dpi, 441.0f);
}

TEST(TouchScreenKeyboardTest, DesktopHandleKeepsThePresetTextAndStaysOpen) {
    EXPECT_FALSE(TouchScreenKeyboard::isSupported);
    // Without an on-screen keyboard Open still returns a handle, so callers can read its text
    // without a null check.
    auto k = TouchScreenKeyboard::Open("12", TouchScreenKeyboard::Type::NumberPad);
    ASSERT_NE(k, nullptr);
    EXPECT_EQ(k->text, "12");
    EXPECT_EQ(k->type, TouchScreenKeyboard::Type::NumberPad);
    EXPECT_TRUE(k->Active());
    EXPECT_FALSE(k->Done());
}
