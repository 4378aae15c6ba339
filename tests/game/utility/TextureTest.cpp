// Generated textures: plain colour and the two gradients, checked pixel by pixel.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "game/Utility.h"

namespace {

// Builds small textures through Utility and compares their bytes with colours worked out here. The
// pixel buffer is read as packed rows of four bytes, so a pixel starts at (y * width + x) * 4, and
// since the reads check no bounds, coordinates must lie inside the texture. Gradient samples are
// compared with a local linear blend within one level per channel, plain colours exactly.
glm::ivec4 PixelAt(const engine::Texture& t, int x, int y) {
    const std::size_t at = (static_cast<std::size_t>(y) * t.width + x) * 4;
    return {t.pixels[at], t.pixels[at + 1], t.pixels[at + 2], t.pixels[at + 3]};
}

// Blends linearly, t = 0 giving start and t = 1 giving end, and fixes alpha at 255 whatever the
// inputs hold. Red to blue at t = 15/31 gives red 131.6, rounded to 132, and blue 123.4, rounded
// to 123.
glm::ivec4 Expected(const glm::vec4& start, const glm::vec4& end, float t) {
    const glm::vec4 c = start + (end - start) * t;
    return {static_cast<int>(std::lround(c.r * 255)), static_cast<int>(std::lround(c.g * 255)),
            static_cast<int>(std::lround(c.b * 255)), 255};
}

// One level of slack lets a generator truncate where Expected rounds, such as 131 against 132.
void ExpectPixel(const engine::Texture& t, int x, int y, const glm::ivec4& want) {
    const glm::ivec4 got = PixelAt(t, x, y);
    for (int k = 0; k < 4; ++k)
        EXPECT_NEAR(got[k], want[k], 1) << "pixel (" << x << ", " << y << ") channel " << k;
}

const glm::vec4 kGrey64{64 / 255.0f, 64 / 255.0f, 64 / 255.0f, 1};
const glm::vec4 kGrey32{32 / 255.0f, 32 / 255.0f, 32 / 255.0f, 1};

} // namespace

TEST(TextureTest, ColouredTextureIsFilledWithOneColourWithoutMipmaps) {
    const glm::vec4 yellow{214 / 255.0f, 177 / 255.0f, 5 / 255.0f, 1};
    const auto t = Utility::CreateColouredTexture(16, 8, yellow);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->width, 16);
    EXPECT_EQ(t->height, 8);
    ASSERT_EQ(t->pixels.size(), 16u * 8u * 4u);
    EXPECT_FALSE(t->mipmaps);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x) ASSERT_EQ(PixelAt(*t, x, y), glm::ivec4(214, 177, 5, 255)) << x << "," << y;

    // Alpha is kept: the plain texture is a four-channel one.
    const auto clear = Utility::CreateColouredTexture(2, 2, {0, 0, 0, 0.5f});
    // Half alpha is 127.5 levels, so this exact check needs rounding up; truncation would give
    // 127.
    EXPECT_EQ(PixelAt(*clear, 1, 1), glm::ivec4(0, 0, 0, 128));
}

TEST(TextureTest, ColouredTextureWithANegativeSizeIsEmptyAndLogged) {
    std::vector<std::string> lines;
    auto previous = engine::Log::SetSink([&](engine::Log::Level, std::string_view m) { lines.emplace_back(m); });
    const auto t = Utility::CreateColouredTexture(-4, 3, {1, 1, 1, 1});
    // The sink writes into the local lines, so it must be replaced before that vector goes away,
    // and before an ASSERT can leave the test early.
    engine::Log::SetSink(previous);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->width, 0);
    EXPECT_TRUE(t->pixels.empty());
    EXPECT_EQ(lines.size(), 1u);
}

TEST(TextureTest, LinearGradientChangesAlongTheColumnsOnly) {
    const glm::vec4 red{1, 0, 0, 1}, blue{0, 0, 1, 0.2f};
    const auto t = Utility::GenerateGradient(red, blue, Utility::GradientType::Linear);
    ASSERT_TRUE(t);
    ASSERT_EQ(t->width, 32);
    ASSERT_EQ(t->height, 32);
    EXPECT_TRUE(t->mipmaps);
    EXPECT_EQ(t->filter, engine::Texture::Filter::Trilinear);
    EXPECT_EQ(t->wrap, engine::Texture::Wrap::Clamp);
    // Dividing by 31, not 32, makes column 31 exactly the end colour; varying j shows that rows
    // have no influence.
    for (int i : {0, 1, 15, 30, 31})
        for (int j : {0, 16, 31}) ExpectPixel(*t, i, j, Expected(red, blue, i / 31.0f));
    // The format has no alpha channel: the end colour's alpha is not kept.
    EXPECT_EQ(PixelAt(*t, 31, 0).a, 255);
}

// Blend is the distance from (16, 16) over 22.627417. For (20, 13) that is 5 / 22.627 = 0.221, so
// grey 64 falls to about 57; (31, 31) only reaches 0.94.
TEST(TextureTest, RadialGradientGrowsFromTheCentrePointToTheCorners) {
    const auto t = Utility::GenerateGradient(kGrey64, kGrey32, Utility::GradientType::Radial);
    ASSERT_TRUE(t);
    struct Case {
        int i, j;
        float blend;
    } cases[] = {
        {16, 16, 0.0f},                       // the centre point itself
        {0, 0, 1.0f},                         // distance 16 * sqrt 2: exactly the corner distance
        {16, 0, 16.0f / 22.627417f},          // straight above/below the centre
        {0, 16, 16.0f / 22.627417f},
        {31, 31, std::sqrt(2.0f * 15 * 15) / 22.627417f},
        {20, 13, 5.0f / 22.627417f},          // a 3-4-5 offset
    };
    for (const Case& c : cases) ExpectPixel(*t, c.i, c.j, Expected(kGrey64, kGrey32, c.blend));
}

TEST(TextureTest, UnknownGradientTypeLeavesPixelsUnset) {
    const auto t = Utility::GenerateGradient(kGrey64, kGrey32, static_cast<Utility::GradientType>(7));
    ASSERT_TRUE(t);
    ASSERT_EQ(t->pixels.size(), 32u * 32u * 4u);
    // An unhandled type still gets a full-size buffer, with alpha zero as well.
    for (auto byte : t->pixels) ASSERT_EQ(byte, 0);
}
