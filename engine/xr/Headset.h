#pragma once
// ---------------------------------------------------------------------------
// Headset: the virtual-reality headset the platform offers, through the
// OpenXR loader (libopenxr-dev). Detect() creates an OpenXR instance, asks
// for a head-mounted system and reads its name and tracking properties;
// without an installed runtime (the usual desktop), or without a headset
// attached, there is none. The game never renders to the headset, so
// RenderingActive() is false on every platform the engine has today.
// ---------------------------------------------------------------------------
#include <optional>
#include <string>

namespace engine {

class Headset {
public:
    struct Info {
        std::string systemName;     // as the runtime reports it ("Oculus Quest 2", ...)
        std::string runtimeName;
        bool positionTracking = false;
    };

    // Asked once per run, then cached.
    static const std::optional<Info>& Detect();
    static bool RenderingActive() { return false; }
    // Replaces the detection result (tests).
    static void Override(std::optional<Info> info);
    static void Reset();

private:
    static inline bool detected = false;
    static inline std::optional<Info> cached;
};

} // namespace engine
