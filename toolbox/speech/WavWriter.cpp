/*
 * Turns float samples into the bytes of a WAV file and stores them. Write creates the folder, lets
 * Encode build the whole file in memory and writes it in one go. It does not call Trim, so a
 * caller who wants the silent ends removed passes Trim's result in.
 */
#include "toolbox/speech/WavWriter.h"

#include <algorithm>
#include <cmath>
#include <fstream>

#include "engine/core/Log.h"

namespace ostrane {

namespace {

void Put32(std::string& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}
void Put16(std::string& out, std::uint16_t v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>(v >> 8);
}

} // namespace

std::string WavWriter::Encode(std::span<const float> samples, int frequency) {
    const auto dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
    std::string out;
    out.reserve(44 + dataBytes);
    out += "RIFF";
    // The RIFF size leaves out its own first 8 bytes: three samples give 6 data bytes, a size of
    // 42 here and 50 bytes in total.
    Put32(out, 36 + dataBytes);
    out += "WAVEfmt ";
    Put32(out, 16);
    Put16(out, 1);   // PCM
    Put16(out, 1);   // mono
    Put32(out, static_cast<std::uint32_t>(frequency));
    Put32(out, static_cast<std::uint32_t>(frequency) * 2);
    Put16(out, 2);
    Put16(out, 16);
    out += "data";
    Put32(out, dataBytes);
    for (const float s : samples) {
        // NaN and infinities become silence, since clamp would let NaN through to lround. Full
        // scale is symmetric: 1 gives 32767, -1 gives -32767, and 0.5 rounds to 16384.
        const float c = std::isfinite(s) ? std::clamp(s, -1.0f, 1.0f) : 0.0f;
        Put16(out, static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(c * 32767.0f))));
    }
    return out;
}

// The result is a view into the caller's samples, valid only as long as they are; all-silent input
// gives an empty span.
std::span<const float> WavWriter::Trim(std::span<const float> samples) {
    std::size_t begin = 0, end = samples.size();
    while (begin < end && samples[begin] == 0.0f) ++begin;
    while (end > begin && samples[end - 1] == 0.0f) --end;
    return samples.subspan(begin, end - begin);
}

bool WavWriter::Write(const std::filesystem::path& file, std::span<const float> samples, int frequency) {
    std::error_code ec;
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    const std::string bytes = Encode(samples, frequency);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (out) out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        engine::Log::Error("WAV file could not be written: " + file.string());
        return false;
    }
    return true;
}

} // namespace ostrane
