#pragma once
// ---------------------------------------------------------------------------
// ScreenShape: which window shapes the screens are laid out for. Every
// screen is drawn from fractions of the screen height, which holds for
// landscape shapes from 4:3 to 21:9 and beyond; a window narrower than 4:3
// (a phone held upright, a tall desktop window) cannot show the cabin and
// its handles, so the game pauses behind a screen that asks to turn the
// device or widen the window, and goes on where it was once it is
// landscape again.
// ---------------------------------------------------------------------------

class ScreenShape {
public:
    ScreenShape() = delete;

    static constexpr float narrowestLandscape = 4.0f / 3.0f;   // width / height
    // A window of this shape shows the turn-your-device screen. Slightly
    // under 4:3 still counts as landscape, so 1024x770 is not turned away.
    static bool NeedsTurn(float width, float height) {
        if (!(width > 0.0f) || !(height > 0.0f)) return false;   // minimised: keep what was shown
        return width < height * (narrowestLandscape - 0.02f);
    }
    // The width a centred window of `wanted` pixels may take on a screen
    // `screenWidth` wide, keeping a margin on either side.
    static float FitWidth(float wanted, float screenWidth) {
        const float room = 0.96f * screenWidth;
        return wanted < room ? wanted : room;
    }
};
