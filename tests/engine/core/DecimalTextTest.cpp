// DecimalText must give byte for byte what the standard library's
// floating-point to_chars / from_chars give where it has them (the desktop
// build), so research lines and stored preferences read the same whichever
// build wrote them.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "engine/core/DecimalText.h"

namespace {

// to_chars writes no terminator, so the returned end pointer sets the length. Float needs its own
// overload: widened to double, 0.1f would print as 0.10000000149011612.
std::string StdShortest(float v) {
    char b[64];
    return std::string(b, std::to_chars(b, b + sizeof b, v).ptr);
}
std::string StdShortest(double v) {
    char b[64];
    return std::string(b, std::to_chars(b, b + sizeof b, v).ptr);
}
std::string StdGeneral(double v, int precision) {
    char b[512];
    return std::string(b, std::to_chars(b, b + sizeof b, v, std::chars_format::general, precision).ptr);
}
// Copies the bytes, since reading the integer through a float pointer would be undefined
// behaviour.
float FloatOfBits(std::uint32_t bits) {
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

TEST(DecimalText, ShortestFloatMatchesTheStandardOnEdgesAndPowersOfTwo) {
    // 16777217 is 2^24 + 1, which a float can't hold, so it becomes 16777216. Negative zero must
    // keep its sign in the text.
    const float table[] = {0.0f, -0.0f, 1.0f, -1.0f, 0.1f, 0.2f, 0.3f, 1.5f, 100.0f, 123456.0f, 1234567.0f,
                           12345678.0f, 1e10f, 1e-4f, 1e-5f, 0.001f, 3.14159265f, 9.999999f, 99999.99f,
                           std::numeric_limits<float>::max(), std::numeric_limits<float>::min(),
                           std::numeric_limits<float>::denorm_min(), std::numeric_limits<float>::epsilon(),
                           -273.15f, 0.0125f, 65504.0f, 1.0f / 3.0f, 16777216.0f, 16777217.0f};
    for (float v : table) EXPECT_EQ(engine::DecimalText::Shortest(v), StdShortest(v)) << v;
    // Every power of two (the round-trip interval is lopsided there) and
    // its neighbours.
    for (int e = -149; e <= 127; ++e) {
        // Exponents run from the smallest subnormal, 2^-149, to the largest finite power, 2^127.
        // At 1.0 the gap to the next float below is half the gap above, and the shortest digits
        // must respect both.
        const float p = std::ldexp(1.0f, e);
        for (float v : {p, std::nextafter(p, 0.0f), std::nextafter(p, 1e38f)})
            ASSERT_EQ(engine::DecimalText::Shortest(v), StdShortest(v)) << "2^" << e;
    }
}

TEST(DecimalText, ShortestFloatMatchesTheStandardOnRandomBitPatterns) {
    // A fixed seed gives the same patterns on each run, so a failure can be repeated.
    std::mt19937 random(20240601u);
    int compared = 0;
    for (int i = 0; i < 200000; ++i) {
        // Random bits spread the values evenly over signs and exponents, which brings in
        // subnormals and infinities that a uniform range would hardly ever hit.
        const float v = FloatOfBits(random());
        if (std::isnan(v)) continue;
        ASSERT_EQ(engine::DecimalText::Shortest(v), StdShortest(v)) << std::hexfloat << v;
        ++compared;
    }
    // Only about 1 pattern in 256 is a NaN, so roughly 199200 comparisons are expected. The bound
    // catches a loop that skips too much.
    EXPECT_GT(compared, 190000);
}

TEST(DecimalText, ShortestDoubleAndGeneralMatchTheStandard) {
    std::mt19937_64 random(7u);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    for (int i = 0; i < 20000; ++i) {
        // Scales by powers of ten from -20 to 19. The cast comes before the subtraction because
        // the remainder is unsigned and would wrap below zero.
        const double v = unit(random) * std::pow(10.0, static_cast<int>(random() % 40) - 20);
        ASSERT_EQ(engine::DecimalText::Shortest(v), StdShortest(v)) << v;
        // 17 digits are enough to identify any double, while 1 digit forces the heaviest rounding.
        for (int precision : {1, 6, 7, 17})
            ASSERT_EQ(engine::DecimalText::General(v, precision), StdGeneral(v, precision)) << v;
        const auto f = static_cast<float>(v);
        // The standard side takes a double, but widening a float is exact, so both format the same
        // value.
        ASSERT_EQ(engine::DecimalText::General(f, 7), StdGeneral(f, 7)) << f;
    }
    for (double v : {0.0, -0.0, 0.1, 1e300, 5e-324, 1e21, 1e-7, 123.456})
        EXPECT_EQ(engine::DecimalText::Shortest(v), StdShortest(v)) << v;
    EXPECT_EQ(engine::DecimalText::Shortest(std::numeric_limits<float>::infinity()), "inf");
    EXPECT_EQ(engine::DecimalText::Shortest(-std::numeric_limits<float>::infinity()), "-inf");
    EXPECT_EQ(engine::DecimalText::Shortest(std::numeric_limits<float>::quiet_NaN()), "nan");
}

TEST(DecimalText, ParseAcceptsAndStopsWhereTheStandardDoes) {
    // Mixes full matches, partial matches and failures. "1e" is read as 1 and stops before the e,
    // "0x1p3" is read as 0 and stops at the x, and "+1" is refused because from_chars takes no
    // leading plus.
    const char* table[] = {"0", "-0", "1", "1.5", "-2.25", ".5", "5.", "1e3", "1E-3", "1e", "1e+", "1.5e+2x",
                           "12abc", "inf", "-infinity", "INF", "nan", "nan(123)", "+1", " 1", "", "-", ".",
                           "e5", "0x1p3", "1,5", "3.14159265358979323846", "1e400", "-1e400", "7e-1"};
    for (const char* text : table) {
        const char* end = text + std::strlen(text);
        double mine = -42.0, theirs = -42.0;
        const auto a = engine::DecimalText::Parse(text, end, mine);
        const auto b = std::from_chars(text, end, theirs);
        EXPECT_EQ(a.ec, b.ec) << '"' << text << '"';
        // The stop position must agree on failures too, since callers use it to go on reading. For
        // "1.5e+2x" it is 6.
        EXPECT_EQ(a.ptr - text, b.ptr - text) << '"' << text << '"';
        // After an error only the code and the stop position are compared, not the values.
        if (b.ec != std::errc()) continue;
        // A NaN never equals itself, so it needs a check of its own.
        if (std::isnan(theirs)) {
            EXPECT_TRUE(std::isnan(mine)) << '"' << text << '"';
        } else {
            EXPECT_EQ(mine, theirs) << '"' << text << '"';
        }
    }
}

TEST(DecimalText, ShortestTextReadsBackToTheSameValue) {
    std::mt19937 random(99u);
    for (int i = 0; i < 20000; ++i) {
        const float v = FloatOfBits(random());
        // Infinities and NaNs are left out, so this covers finite values only.
        if (!std::isfinite(v)) continue;
        const std::string text = engine::DecimalText::Shortest(v);
        // Parses straight into a float, where the table test above parses into a double.
        float back = 0.0f;
        const auto r = engine::DecimalText::Parse(text.data(), text.data() + text.size(), back);
        ASSERT_EQ(r.ec, std::errc()) << text;
        ASSERT_EQ(back, v) << text;
    }
}

} // namespace
