#pragma once
// ---------------------------------------------------------------------------
// Time: the game clock. Written only by Loop; read by everyone.
// ---------------------------------------------------------------------------
#include <cstdint>

namespace engine {

class Time {
public:
    static inline double time = 0.0;               // seconds of game time since start
    static inline float deltaTime = 0.0f;          // seconds of the current frame (fixedDeltaTime inside a fixed step)
    static inline float unscaledDeltaTime = 0.0f;  // seconds of the current frame before timeScale
    static constexpr float fixedDeltaTime = 0.02f; // seconds per physics step
    static inline double fixedTime = 0.0;          // game time of the last fixed step
    static inline float timeScale = 1.0f;          // game speed; 0 pauses fixed steps and sequences
    static inline double levelLoadTime = 0.0;      // game time at which the current scene was loaded
    static inline std::int64_t frameCount = 0;     // frames started so far
    static inline double realtimeSinceStartup = 0.0;
    static inline bool inFixedStep = false;

    static double TimeSinceLevelLoad() { return time - levelLoadTime; }
    static void Reset();
};

} // namespace engine
