// Rectangles and texture coordinates of the GUI texture helpers.
#include <gtest/gtest.h>

#include "game/Utility.h"

using Rect = Utility::Rect;
using UV = Utility::TexCoords;
using V = Utility::VerticalClamp;
using H = Utility::HorizontalClamp;

namespace {

// Width and height differ so that a calculation using the wrong axis gives a visibly wrong result.
constexpr float kW = 1000.0f, kH = 500.0f;   // screen size of every case

// Rectangles are in pixels and reach into the thousands, where float rounding is coarser than for
// texture fractions. They get ten times the tolerance.
void ExpectDraw(const Utility::ClampedDraw& d, const Rect& rect, const UV& uv) {
    EXPECT_NEAR(d.rect.x, rect.x, 1e-3f);
    EXPECT_NEAR(d.rect.y, rect.y, 1e-3f);
    EXPECT_NEAR(d.rect.width, rect.width, 1e-3f);
    EXPECT_NEAR(d.rect.height, rect.height, 1e-3f);
    EXPECT_NEAR(d.texCoords.u, uv.u, 1e-4f);
    EXPECT_NEAR(d.texCoords.v, uv.v, 1e-4f);
    EXPECT_NEAR(d.texCoords.du, uv.du, 1e-4f);
    EXPECT_NEAR(d.texCoords.dv, uv.dv, 1e-4f);
}

} // namespace

TEST(DrawGeometryTest, QuadRectIsCentredAndRatioScalesTheHeight) {
    // The height is 40 * 0.5 = 20. The corner lies half a size from the centre: x = 100 - 20 = 80
    // and y = 50 - 10 = 40.
    EXPECT_EQ(Utility::QuadRect(100, 50, 40, 0.5f), (Rect{80, 40, 40, 20}));
    EXPECT_EQ(Utility::QuadRect(0, 0, 10, 1), (Rect{-5, -5, 10, 10}));
    // The drawn rectangle comes back even without a texture: callers hit-test it.
    EXPECT_EQ(Utility::DrawQuadTexture(100, 50, 40, nullptr, 0.9f, 2), (Rect{80, 10, 40, 80}));
}

TEST(DrawGeometryTest, RectContainsItsLeftAndTopEdgesOnly) {
    // The rectangle covers x from 10 up to but not including 40, and y from 20 up to but not
    // including 60. With half-open ranges, a point on the border between two touching rectangles
    // hits just one of them.
    const Rect r{10, 20, 30, 40};
    EXPECT_TRUE(r.Contains({10, 20}));
    EXPECT_TRUE(r.Contains({39.9f, 59.9f}));
    EXPECT_FALSE(r.Contains({40, 30}));
    EXPECT_FALSE(r.Contains({20, 60}));
    EXPECT_FALSE(r.Contains({9.9f, 30}));
}

TEST(DrawGeometryTest, ClampedTextureCutsTheChosenSidesAtTheScreenEdges) {
    struct Case {
        const char* name;
        Rect position;
        V vertical;
        H horizontal;
        Rect rect;
        // Screen y grows downwards, but v counts from the bottom of the texture. Cutting the top
        // therefore only shrinks dv, while cutting the bottom also raises v. In the vertical Both
        // case, 50 of 1000 pixels go at the top and 450 at the bottom, so v = 0.45 and dv = 0.5.
        UV uv;
    } cases[] = {
        {"no clamp draws the rectangle as it is", {100, 50, 200, 100}, V::None, H::None, {100, 50, 200, 100},
         {0, 0, 1, 1}},
        {"up: cut at the top edge, the bottom of the texture stays", {100, -30, 200, 100}, V::Up, H::None,
         {100, 0, 200, 70}, {0, 0, 1, 0.7f}},
        {"down: cut at the bottom edge, the top of the texture stays", {100, 450, 200, 100}, V::Down, H::None,
         {100, 450, 200, 50}, {0, 0.5f, 1, 0.5f}},
        {"vertical both: the screen's height of a taller texture", {100, -50, 200, 1000}, V::Both, H::None,
         {100, 0, 200, 500}, {0, 0.45f, 1, 0.5f}},
        {"left: cut at the left edge, the right of the texture stays", {-50, 0, 200, 100}, V::None, H::Left,
         {0, 0, 150, 100}, {0.25f, 0, 0.75f, 1}},
        {"right: cut at the right edge", {900, 0, 200, 100}, V::None, H::Right, {900, 0, 100, 100},
         {0, 0, 0.5f, 1}},
        {"horizontal both: the screen's width of a wider texture", {-100, 0, 2000, 100}, V::None, H::Both,
         {0, 0, 1000, 100}, {0.05f, 0, 0.5f, 1}},
        {"both axes at once", {-50, 450, 200, 100}, V::Down, H::Left, {0, 450, 150, 50}, {0.25f, 0.5f, 0.75f, 0.5f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectDraw(Utility::ClampedTexture(c.position, c.vertical, c.horizontal, kW, kH), c.rect, c.uv);
    }
}

TEST(DrawGeometryTest, LowerPanelClampedDownShowsTheTextureTopUnscaled) {
    // A panel that starts at 0.684 of the screen height and is 0.38 of it tall.
    const Rect panel{kW - 0.33f * kH, 0.684f * kH, 0.38f * kH, 0.38f * kH};
    // In numbers, the panel starts at y = 342 and is 190 tall, so it would end at 532. Clamping
    // cuts 32 pixels, which leaves a height of 158, with v = 32 / 190, about 0.168, and dv about
    // 0.832.
    const auto d = Utility::ClampedTexture(panel, V::Down, H::Both, kW, kH);
    EXPECT_NEAR(d.rect.y, panel.y, 1e-3f);
    EXPECT_NEAR(d.rect.y + d.rect.height, kH, 1e-3f) << "ends at the bottom edge";
    EXPECT_NEAR(d.rect.height, 0.316f * kH, 1e-3f);
    EXPECT_NEAR(d.texCoords.v + d.texCoords.dv, 1.0f, 1e-5f) << "the texture's upper part";
    // Drawn height divided by dv is the height the whole texture would have on screen: 158 /
    // 0.8316 gives back 190. A clamp that squeezed the texture instead of cutting it would fail
    // here.
    EXPECT_NEAR(d.rect.height / d.texCoords.dv, panel.height, 1e-3f) << "no vertical rescaling";
    EXPECT_NEAR(d.texCoords.v, 1.0f - 0.316f / 0.38f, 1e-4f);
    // Horizontal Both spans the screen with the texture laid where the panel is.
    EXPECT_NEAR(d.rect.x, 0.0f, 1e-3f);
    // The panel begins at x = 835 and is 190 wide, so u is about -4.39 and du about 5.26. Both lie
    // outside 0 to 1, so what appears beside the panel depends on how the texture wraps.
    EXPECT_NEAR(d.rect.width, kW, 1e-3f);
    EXPECT_NEAR(d.rect.width / d.texCoords.du, panel.width, 1e-3f);
    EXPECT_NEAR(d.texCoords.u, -panel.x / panel.width, 1e-4f);
}

TEST(DrawGeometryTest, ClampedTextureWithNothingToDrawIsZeroSized) {
    // The texture coordinates are fractions of the position's width and height, so a zero size
    // must be caught before the division. Clamp values outside the enumeration get the same empty
    // result.
    const Rect zero{};
    const Rect ok{10, 10, 100, 100};
    struct Case {
        const char* name;
        Rect position;
        V vertical;
        H horizontal;
    } cases[] = {
        {"unknown vertical clamp", ok, static_cast<V>(9), H::None},
        {"unknown horizontal clamp", ok, V::None, static_cast<H>(-1)},
        {"rectangle without width", {10, 10, 0, 100}, V::Down, H::Both},
        {"rectangle without height", {10, 10, 100, 0}, V::Both, H::Left},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto d = Utility::ClampedTexture(c.position, c.vertical, c.horizontal, kW, kH);
        EXPECT_EQ(d.rect, zero);
        // Only the extents are checked. The u and v of an empty result are left open, so callers
        // should not rely on them.
        EXPECT_EQ(d.texCoords.du, 0.0f);
        EXPECT_EQ(d.texCoords.dv, 0.0f);
    }
}
