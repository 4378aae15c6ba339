#pragma once
// ---------------------------------------------------------------------------
// Perlin: two-dimensional gradient noise in [0, 1], smooth and repeatable
// (the same point always gives the same value).
// ---------------------------------------------------------------------------
namespace engine {

class Perlin {
public:
    static float Noise(float x, float y);
};

} // namespace engine
