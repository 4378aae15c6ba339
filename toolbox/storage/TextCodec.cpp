/*
 * Converts text between UTF-8, UTF-16 and ASCII by way of whole code points. DecodeUtf8 does the
 * checking for both Utf8ToUtf16 and ToAscii, so they agree on what counts as malformed.
 * Utf16ToUtf8 goes the other way, joining surrogate pairs before AppendUtf8 writes the bytes. No
 * state is kept between calls.
 */
#include "toolbox/storage/TextCodec.h"

namespace ostrane::toolbox {

namespace {

constexpr char32_t replacement = 0xFFFD;

// Writes one code point in its shortest form, e.g. U+20AC as E2 82 AC. It checks neither
// surrogates nor the upper limit, so the caller must pass a valid code point.
void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

} // namespace

std::u32string TextCodec::DecodeUtf8(std::string_view text) {
    std::u32string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const auto b = static_cast<unsigned char>(text[i]);
        if (b < 0x80) {
            out += static_cast<char32_t>(b);
            ++i;
            continue;
        }
        std::size_t length = 0;
        char32_t c = 0;
        // Smallest code point that needs this length; C0 80 decodes to 0, below 0x80, and is
        // refused as overlong.
        char32_t minimum = 0;
        if ((b & 0xE0) == 0xC0) { length = 2; c = b & 0x1F; minimum = 0x80; }
        else if ((b & 0xF0) == 0xE0) { length = 3; c = b & 0x0F; minimum = 0x800; }
        else if ((b & 0xF8) == 0xF0) { length = 4; c = b & 0x07; minimum = 0x10000; }
        // Length stays 0 for a stray continuation byte or an impossible lead byte. The bounds test
        // comes first because the loop reads ahead to text[i + length - 1].
        bool ok = length != 0 && i + length <= text.size();
        for (std::size_t k = 1; ok && k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) ok = false;
            else c = (c << 6) | (next & 0x3F);
        }
        if (ok && (c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))) ok = false;
        if (!ok) {
            out += replacement;
            // Skips just the lead byte, so the bytes after it get their own chance: E2 41 gives
            // U+FFFD and then 'A'.
            ++i;
            continue;
        }
        out += c;
        i += length;
    }
    return out;
}

std::u16string TextCodec::Utf8ToUtf16(std::string_view text) {
    std::u16string out;
    out.reserve(text.size());
    for (char32_t c : DecodeUtf8(text)) {
        if (c < 0x10000) {
            out += static_cast<char16_t>(c);
        } else {
            // Leaves 20 bits, ten for each surrogate: U+1F600 becomes 0xF600, giving D83D and
            // DE00.
            c -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (c >> 10));
            out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
        }
    }
    return out;
}

std::string TextCodec::Utf16ToUtf8(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t u = text[i];
        // A high surrogate counts as a pair only if a low one follows; the extra ++i then consumes
        // that second unit.
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            const char32_t c = 0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            AppendUtf8(out, c);
            ++i;
        } else if (u >= 0xD800 && u <= 0xDFFF) {
            AppendUtf8(out, replacement);
        } else {
            AppendUtf8(out, u);
        }
    }
    return out;
}

std::string TextCodec::ToAscii(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char32_t c : DecodeUtf8(text)) out += c < 0x80 ? static_cast<char>(c) : '?';
    return out;
}

} // namespace ostrane::toolbox
