#pragma once
// The audio formats a synthesis request may ask for; Synthesize::OutputFormatHeader
// gives the value of the output-format header for each.
#include <cstdint>

namespace CognitiveServicesTTS {

enum class AudioOutputFormat : std::int32_t {
    Raw8Khz8BitMonoMULaw = 0,
    Raw16Khz16BitMonoPcm = 1,
    Riff8Khz8BitMonoMULaw = 2,
    Riff16Khz16BitMonoPcm = 3,
    Ssml16Khz16BitMonoSilk = 4,
    Raw16Khz16BitMonoTrueSilk = 5,
    Ssml16Khz16BitMonoTts = 6,
    Audio16Khz128KBitRateMonoMp3 = 7,
    Audio16Khz64KBitRateMonoMp3 = 8,
    Audio16Khz32KBitRateMonoMp3 = 9,
    Audio16Khz16KbpsMonoSiren = 10,
    Riff16Khz16KbpsMonoSiren = 11,
    Raw24Khz16BitMonoTrueSilk = 12,
    Raw24Khz16BitMonoPcm = 13,
    Riff24Khz16BitMonoPcm = 14,
    Audio24Khz48KBitRateMonoMp3 = 15,
    Audio24Khz96KBitRateMonoMp3 = 16,
    Audio24Khz160KBitRateMonoMp3 = 17,
};

} // namespace CognitiveServicesTTS
