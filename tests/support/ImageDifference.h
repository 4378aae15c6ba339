#pragma once
// Share of the pixels of two pictures that differ by more than a little in
// any colour channel (1 when their sizes differ): screenshots of two moments
// compared without caring for dithering or blending noise.
#include <cstddef>
#include <cstdlib>

#include "engine/render/Texture.h"

inline double ImageDifference(const engine::Texture& a, const engine::Texture& b) {
    if (a.width != b.width || a.height != b.height) return 1.0;
    std::size_t differ = 0;
    for (std::size_t i = 0; i < a.pixels.size(); i += 4)
        for (int c = 0; c < 3; ++c)
            if (std::abs(int(a.pixels[i + c]) - int(b.pixels[i + c])) > 8) {
                ++differ;
                break;
            }
    return double(differ) / double(a.pixels.size() / 4);
}
