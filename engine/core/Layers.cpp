/*
 * Keeps one table of layer names in which the position is the layer number and an empty string
 * marks a free slot; lookup, registration and mask building all go through it.
 */
#include "engine/core/Layers.h"

#include <array>

namespace engine {

namespace {
std::array<std::string, Layers::kCount>& Names() {
    static std::array<std::string, Layers::kCount> names = [] {
        std::array<std::string, Layers::kCount> n{};
        n[0] = "Default";
        n[1] = "TransparentFX";
        n[2] = "Ignore Raycast";
        n[4] = "Water";
        n[5] = "UI";
        return n;
    }();
    return names;
}
} // namespace

int Layers::Find(const std::string& name) {
    auto& names = Names();
    for (int i = 0; i < kCount; ++i)
        if (names[i] == name) return i;
    return -1;
}

int Layers::NameToLayer(const std::string& name) {
    if (name.empty()) return -1;
    if (int i = Find(name); i >= 0) return i;
    auto& names = Names();
    // New names start at 8, so the unnamed slots 3, 6 and 7 are not handed out.
    for (int i = 8; i < kCount; ++i) {
        if (names[i].empty()) {
            names[i] = name;
            return i;
        }
    }
    return -1;
}

std::string Layers::LayerToName(int layer) {
    if (layer < 0 || layer >= kCount) return "";
    return Names()[layer];
}

// A name not seen before is registered on the way; "Water" and "UI" give 1<<4 | 1<<5 = 48.
std::uint32_t Layers::GetMask(std::initializer_list<const char*> names) {
    std::uint32_t mask = 0;
    for (const char* n : names)
        if (int i = NameToLayer(n); i >= 0) mask |= 1u << i;
    return mask;
}

} // namespace engine
