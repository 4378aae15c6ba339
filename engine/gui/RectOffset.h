#pragma once
// ---------------------------------------------------------------------------
// RectOffset: distances from the four edges of a rectangle, in GUI pixels
// (a style's padding, or the fixed border of a nine-slice background).
// ---------------------------------------------------------------------------
namespace engine {

struct RectOffset {
    int left = 0;
    int right = 0;
    int top = 0;
    int bottom = 0;

    int horizontal() const { return left + right; }
    int vertical() const { return top + bottom; }
    bool operator==(const RectOffset&) const = default;
};

} // namespace engine
