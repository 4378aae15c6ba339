#pragma once
// ---------------------------------------------------------------------------
// WavWriter: writes mono float samples as a RIFF WAVE file of 16-bit PCM
// (samples clamped to -1..1). Trim drops the silent samples (exactly 0) at
// both ends first, the way recorded speech is stored.
// ---------------------------------------------------------------------------
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace ostrane {

class WavWriter {
public:
    static std::string Encode(std::span<const float> samples, int frequency);
    // False (with one log line) when the file cannot be written.
    static bool Write(const std::filesystem::path& file, std::span<const float> samples, int frequency);
    static std::span<const float> Trim(std::span<const float> samples);
};

} // namespace ostrane
