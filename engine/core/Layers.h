#pragma once
// ---------------------------------------------------------------------------
// Layers: up to 32 named layers. "Default" is 0; a name seen for the first
// time takes the next free index, so scene files can name layers freely.
// ---------------------------------------------------------------------------
#include <cstdint>
#include <initializer_list>
#include <string>

namespace engine {

class Layers {
public:
    static constexpr int kCount = 32;
    // The index of a named layer, assigning one to a new name; -1 when all
    // 32 are taken.
    static int NameToLayer(const std::string& name);
    // The index of a layer that exists; -1 otherwise.
    static int Find(const std::string& name);
    static std::string LayerToName(int layer);
    static std::uint32_t GetMask(std::initializer_list<const char*> names);
    static constexpr std::uint32_t kAll = 0xFFFFFFFFu;
};

} // namespace engine
