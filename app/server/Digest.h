#pragma once
// ---------------------------------------------------------------------------
// Digest: SHA-256 of stored texts and the constant-time token comparison.
//
// Lines are keyed by their digest rather than by the text itself, so the
// uniqueness index stays small whatever the length of a line, and a line of
// any length fits every backend's index.
// ---------------------------------------------------------------------------
#include <array>
#include <string>
#include <string_view>

class Digest {
public:
    using Bytes = std::array<unsigned char, 32>;

    static Bytes Sha256(std::string_view text);

    // True when both texts are equal. The time taken depends on neither text
    // (not even on their lengths): both are hashed and the digests compared
    // with a constant-time comparison.
    static bool SameSecret(std::string_view given, std::string_view expected);

    // The form in which the game asks whether a line is stored: every ','
    // replaced by ';'.
    static std::string VerifyForm(std::string_view line);
};
