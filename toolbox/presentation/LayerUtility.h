/*
 * Tests one bit of a 32-bit mask, taking the layer modulo 32: layer 33 reads bit 1.
 */
#pragma once
namespace ostrane::toolbox {
// LayerUtility: layer masks.
class LayerUtility {
public:
    static bool Contains(int layerMask, int layer) {
        return (static_cast<unsigned>(layerMask) >> (static_cast<unsigned>(layer) % 32u)) & 1u;
    }
};
} // namespace ostrane::toolbox
