/*
 * Converts floating-point values to text and back on top of snprintf, strtof and strtod,
 * exchanging the C locale's decimal point for '.' on the way out and back again on the way in.
 * Shortest prints a number with more and more digits, holds each attempt as a digit string plus
 * exponent, and stops at the first that reads back to the same value. Parse scans the characters
 * itself to decide where the number ends, then passes just that stretch to the C library. Nothing
 * is stored between calls, but results depend on the process-wide locale while a call runs.
 */
#include "engine/core/DecimalText.h"

#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace engine {

namespace {

// printf and strtod follow the C locale's decimal point; these texts
// always use '.'.
char LocalePoint() {
    const char* p = std::localeconv()->decimal_point;
    return (p && p[0] && !p[1]) ? p[0] : '.';
}

// The format must take a precision and a double, in that order, as "%.*e" does. The longest finite
// double in "%.0f" form has 309 digits, so it fits the buffer.
std::string Printed(const char* format, int precision, double value) {
    char buffer[512];
    const int n = std::snprintf(buffer, sizeof buffer, format, precision, value);
    // snprintf returns the length it wanted to write, or a negative number on error, so the count
    // is clamped to what the buffer holds and an error gives an empty string.
    std::string text(buffer, n > 0 ? static_cast<std::size_t>(std::min<int>(n, sizeof buffer - 1)) : 0);
    if (const char point = LocalePoint(); point != '.')
        for (char& c : text)
            if (c == point) c = '.';
    return text;
}

template <class T> T ReadBack(const std::string& text) {
    std::string local = text;
    if (const char point = LocalePoint(); point != '.')
        for (char& c : local)
            if (c == '.') c = point;
    // A float is read with strtof directly; going through double would round twice and could land
    // on a neighbouring float.
    if constexpr (std::is_same_v<T, float>) return std::strtof(local.c_str(), nullptr);
    else return std::strtod(local.c_str(), nullptr);
}

// Decimal digits and exponent of a number: value = 0.d1d2d3... * 10^(exp+1),
// i.e. d1.d2d3... * 10^exp.
struct Digits {
    std::string digits;   // no leading zero
    int exponent = 0;
};

// "d.ddde+XX" (from %.*e) into digits and exponent.
Digits Split(const std::string& e) {
    // "1.50e+02" becomes digits "150" and exponent 2. The text must contain an 'e', so inf and nan
    // have to be dealt with before this.
    Digits d;
    const auto at = e.find('e');
    for (std::size_t i = 0; i < at; ++i)
        if (e[i] >= '0' && e[i] <= '9') d.digits += e[i];
    d.exponent = std::atoi(e.c_str() + at + 1);
    return d;
}

// The digits as a number in exponent form for strtod.
std::string AsExponent(const Digits& d) {
    std::string s = d.digits.substr(0, 1);
    if (d.digits.size() > 1) s += "." + d.digits.substr(1);
    return s + "e" + std::to_string(d.exponent);
}

// Adds delta (+1 or -1) to the last digit, carrying; the digit count stays
// the same (a carry out of the first digit moves the exponent).
bool Nudge(Digits& d, int delta) {
    std::string& s = d.digits;
    int i = static_cast<int>(s.size()) - 1;
    if (delta > 0) {
        while (i >= 0 && s[static_cast<std::size_t>(i)] == '9') s[static_cast<std::size_t>(i--)] = '0';
        // All digits were nines: "999" with exponent 2 has become "000" and now turns into "100"
        // with exponent 3.
        if (i < 0) {
            s.insert(s.begin(), '1');
            s.pop_back();
            ++d.exponent;
        } else {
            ++s[static_cast<std::size_t>(i)];
        }
    } else {
        while (i >= 0 && s[static_cast<std::size_t>(i)] == '0') s[static_cast<std::size_t>(i--)] = '9';
        if (i < 0) return false;
        --s[static_cast<std::size_t>(i)];
        // Borrowing emptied the first digit: "100" with exponent 2 became "099" and now turns into
        // "999" with exponent 1, that is 99.9, the next lower three-digit number. A lone "1" has
        // no such form and fails, leaving d changed, so the caller must drop it.
        if (s[0] == '0') {
            if (s.size() == 1) return false;
            s.erase(s.begin());
            s.push_back('9');
            --d.exponent;
        }
    }
    return true;
}

// Plain form of digits: "123.45", "0.00012", "1200".
std::string Plain(const Digits& d) {
    const int n = static_cast<int>(d.digits.size());
    const int point = d.exponent + 1;   // digits before the point
    // Digits "12" with exponent -4 give point -3, hence three zeros after "0." and the result
    // "0.00012".
    if (point <= 0) return "0." + std::string(static_cast<std::size_t>(-point), '0') + d.digits;
    if (point >= n) return d.digits + std::string(static_cast<std::size_t>(point - n), '0');
    return d.digits.substr(0, static_cast<std::size_t>(point)) + "." + d.digits.substr(static_cast<std::size_t>(point));
}

// Exponent form as printf writes it: "1.2e+07", "5e-05" (two exponent digits at least).
std::string Scientific(const Digits& d) {
    std::string s = d.digits.substr(0, 1);
    if (d.digits.size() > 1) s += "." + d.digits.substr(1);
    const int e = d.exponent;
    const int magnitude = e < 0 ? -e : e;
    s += e < 0 ? "e-" : "e+";
    if (magnitude < 10) s += '0';
    return s + std::to_string(magnitude);
}

template <class T> std::string ShortestOf(T value) {
    if (std::isnan(value)) return std::signbit(value) ? "-nan" : "nan";
    if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
    // The sign is taken from the sign bit and the search runs on the magnitude, so negative zero
    // comes out as "-0".
    const std::string sign = std::signbit(value) ? "-" : "";
    if (value == 0) return sign + "0";
    const T magnitude = std::fabs(value);
    // This many significant digits (9 for float, 17 for double) are enough for any value to read
    // back exactly, so the loop below ends with best filled.
    constexpr int maxDigits = std::numeric_limits<T>::max_digits10;
    Digits best;
    for (int digits = 1; digits <= maxDigits; ++digits) {
        // The precision of %e counts digits after the point, hence one less than the significant
        // digits wanted.
        Digits nearest = Split(Printed("%.*e", digits - 1, static_cast<double>(magnitude)));
        if (ReadBack<T>(AsExponent(nearest)) == magnitude) {
            best = nearest;
            break;
        }
        // Beside a power of two the round-trip interval is lopsided: a
        // neighbour of the nearest decimal with as many digits may still
        // read back when the nearest does not. The closer one wins.
        Digits found;
        double foundDistance = std::numeric_limits<double>::infinity();
        for (int delta : {-1, 1}) {
            Digits d = nearest;
            if (!Nudge(d, delta) || d.digits.size() != static_cast<std::size_t>(digits)) continue;
            const std::string text = AsExponent(d);
            if (ReadBack<T>(text) != magnitude) continue;
            const double distance = std::fabs(std::strtod(text.c_str(), nullptr) - static_cast<double>(magnitude));
            if (distance < foundDistance) {
                found = d;
                foundDistance = distance;
            }
        }
        if (!found.digits.empty()) {
            best = found;
            break;
        }
    }
    // Trailing zeros carry nothing: "1.5e+02" is "150" as digits "15".
    while (best.digits.size() > 1 && best.digits.back() == '0') best.digits.pop_back();
    // A whole number in plain form is written out exactly, as printf's %.0f
    // does ("63058231296", not "63058230000").
    const std::string plain = best.exponent + 1 >= static_cast<int>(best.digits.size())
                                  ? Printed("%.*f", 0, static_cast<double>(magnitude))
                                  : Plain(best);
    const std::string scientific = Scientific(best);
    // 100000 gives "1e+05", shorter than "100000"; 10000 ties with "1e+04" at five characters and
    // stays plain.
    return sign + (scientific.size() < plain.size() ? scientific : plain);
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The word must be given in lower case. The length test comes first because the range need not end
// in a null character.
bool StartsWithNoCase(const char* first, const char* last, const char* word) {
    const std::size_t n = std::strlen(word);
    if (static_cast<std::size_t>(last - first) < n) return false;
    for (std::size_t i = 0; i < n; ++i) {
        const char c = first[i];
        const char lower = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
        if (lower != word[i]) return false;
    }
    return true;
}

// On any error value is left untouched. The returned pointer is first when no number was found,
// otherwise the end of the number, even if that is out of range.
template <class T> std::from_chars_result ParseOf(const char* first, const char* last, T& value) {
    const char* p = first;
    const bool negative = p != last && *p == '-';
    if (negative) ++p;
    // inf, infinity, nan, nan(chars)
    if (StartsWithNoCase(p, last, "inf")) {
        // The longer word is tried first; "infinit" matches just "inf" and parsing stops after
        // three characters.
        p += StartsWithNoCase(p, last, "infinity") ? 8 : 3;
        value = negative ? -std::numeric_limits<T>::infinity() : std::numeric_limits<T>::infinity();
        return {p, std::errc()};
    }
    if (StartsWithNoCase(p, last, "nan")) {
        p += 3;
        if (p != last && *p == '(') {
            const char* q = p + 1;
            while (q != last && (IsDigit(*q) || (*q >= 'a' && *q <= 'z') || (*q >= 'A' && *q <= 'Z') || *q == '_')) ++q;
            // Without a closing parenthesis the number ends right after "nan".
            if (q != last && *q == ')') p = q + 1;
        }
        value = negative ? -std::numeric_limits<T>::quiet_NaN() : std::numeric_limits<T>::quiet_NaN();
        return {p, std::errc()};
    }
    // digits [. digits] [e [sign] digits]
    const char* mantissa = p;
    while (p != last && IsDigit(*p)) ++p;
    bool anyDigit = p != mantissa;
    if (p != last && *p == '.') {
        const char* fraction = ++p;
        while (p != last && IsDigit(*p)) ++p;
        // Digits on either side of the point suffice: "5." and ".5" are numbers, "." alone is not.
        anyDigit = anyDigit || p != fraction;
    }
    if (!anyDigit) return {first, std::errc::invalid_argument};
    if (p != last && (*p == 'e' || *p == 'E')) {
        const char* q = p + 1;
        if (q != last && (*q == '+' || *q == '-')) ++q;
        const char* exponent = q;
        while (q != last && IsDigit(*q)) ++q;
        if (q != exponent) p = q;   // a bare "e" is not part of the number
    }
    // The copy supplies the terminating null strtod needs and keeps it from reading past the
    // scanned part, for example into a hex form such as "0x10", where the scan stops after "0".
    std::string text(first, p);
    if (const char point = LocalePoint(); point != '.')
        for (char& c : text)
            if (c == '.') c = point;
    // The C library sets errno on failure but does not clear it on success, so an old ERANGE would
    // be mistaken for a new one.
    errno = 0;
    T parsed;
    if constexpr (std::is_same_v<T, float>) parsed = std::strtof(text.c_str(), nullptr);
    else parsed = std::strtod(text.c_str(), nullptr);
    // ERANGE may also be raised for tiny subnormal results that are still usable; those are
    // accepted, and just overflow to infinity or underflow to zero is reported.
    if (errno == ERANGE && (std::isinf(parsed) || parsed == 0)) return {p, std::errc::result_out_of_range};
    value = parsed;
    return {p, std::errc()};
}

} // namespace

std::string DecimalText::Shortest(float value) { return ShortestOf(value); }
std::string DecimalText::Shortest(double value) { return ShortestOf(value); }

std::string DecimalText::General(double value, int precision) {
    // Handled before printing because C libraries differ in how printf spells a NaN.
    if (std::isnan(value)) return std::signbit(value) ? "-nan" : "nan";
    if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
    return Printed("%.*g", precision, value);
}

std::from_chars_result DecimalText::Parse(const char* first, const char* last, double& value) {
    return ParseOf(first, last, value);
}
std::from_chars_result DecimalText::Parse(const char* first, const char* last, float& value) {
    return ParseOf(first, last, value);
}

bool DecimalText::ParseAll(std::string_view text, double& value) {
    const char* end = text.data() + text.size();
    const auto r = Parse(text.data(), end, value);
    // For "1.5x" this returns false, yet value has already been set to 1.5. Empty text fails as
    // having no digits.
    return r.ec == std::errc() && r.ptr == end;
}

} // namespace engine
