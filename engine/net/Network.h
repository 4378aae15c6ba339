#pragma once
// ---------------------------------------------------------------------------
// Network: whether the device can reach a network at all. Reachable means
// some interface other than loopback is up and running with an address; it
// says nothing about a particular server. The answer is at most one second
// old.
// ---------------------------------------------------------------------------
#include <optional>

namespace engine {

class Network {
public:
    static bool IsReachable();
    // When set, IsReachable answers this instead of asking the system (tests,
    // offline demos).
    static inline std::optional<bool> overrideReachable;
};

} // namespace engine
