#pragma once
// ---------------------------------------------------------------------------
// Random: the game's random numbers (one seeded generator, main thread).
// ---------------------------------------------------------------------------
#include <cstdint>

namespace engine {

class Random {
public:
    static void InitState(std::uint32_t seed);
    static float Value();                       // [0, 1]
    static float Range(float min, float max);   // [min, max]
    static int Range(int min, int max);         // [min, max), min when max <= min
};

} // namespace engine
