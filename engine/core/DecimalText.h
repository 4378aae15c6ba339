#pragma once
// ---------------------------------------------------------------------------
// DecimalText: locale-free decimal text of floating-point numbers, the same
// bytes on every build. It stands in for floating-point std::to_chars and
// std::from_chars, which not every C++ library of the supported toolchains
// has (the web build's lacks them), and gives exactly their results:
//
//   Shortest(0.1f)       "0.1"     the fewest digits that read back to the
//                                  same float; plain or exponent form,
//                                  whichever is shorter (plain on a tie)
//   General(x, 7)        like to_chars(..., chars_format::general, 7)
//   Parse(first, last, d)          like from_chars: optional '-', digits,
//                                  point, exponent, "inf", "nan"; no '+',
//                                  no blanks, no hex; ptr is where it stopped
//
// NaN is "nan" ("-nan" with the sign bit), infinities "inf" / "-inf".
// ---------------------------------------------------------------------------
#include <charconv>
#include <string>
#include <string_view>

namespace engine {

class DecimalText {
public:
    static std::string Shortest(float value);
    static std::string Shortest(double value);
    static std::string General(double value, int precision);

    static std::from_chars_result Parse(const char* first, const char* last, double& value);
    static std::from_chars_result Parse(const char* first, const char* last, float& value);
    // The whole text must be the number.
    static bool ParseAll(std::string_view text, double& value);
};

} // namespace engine
