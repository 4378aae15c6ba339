#pragma once
// ---------------------------------------------------------------------------
// TextCodec: the conversions between the toolkit's text forms. Text is UTF-8
// in std::string everywhere; UTF-16 only where an operation is defined on
// UTF-16 code units.
//
// Malformed UTF-8 (a stray continuation byte, a truncated or overlong
// sequence, an encoded surrogate) decodes byte by byte to U+FFFD. Encoding a
// lone surrogate to UTF-8 writes U+FFFD.
// ---------------------------------------------------------------------------
#include <string>
#include <string_view>
#include <vector>

namespace ostrane::toolbox {

class TextCodec {
public:
    static std::u32string DecodeUtf8(std::string_view text);
    static std::u16string Utf8ToUtf16(std::string_view text);
    static std::string Utf16ToUtf8(std::u16string_view text);
    // The text's ASCII bytes: every character outside ASCII (and every
    // malformed byte) becomes '?'.
    static std::string ToAscii(std::string_view text);
};

} // namespace ostrane::toolbox
