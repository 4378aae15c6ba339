#pragma once
// ---------------------------------------------------------------------------
// ReplayManager: records the crash while it is simulated and plays it back
// in slow motion.
//
// Recording samples, once per physics step, the world pose of every rigid
// body of its subtree and of the extra nodes in otherTransforms into a
// fixed table of 200 samples per track (4 s at 50 steps a second).
// Playback freezes the bodies (kinematic, their colliders triggers) and
// moves every recorded node along its samples with linear interpolation, at
// `speed` recorded seconds per real second. Because the frozen colliders are
// triggers, the body regions touch the seat in front again during the
// replay, which is when the injury marks appear.
//
// The state is class-level so the crash sequence can drive playback without
// holding the component. Main thread only: recording runs in physics steps,
// playback after all per-frame updates, never in the same state.
// ---------------------------------------------------------------------------
#include <cstdint>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Component.h"
#include "engine/core/Sequence.h"

namespace engine {
class Node;
class Rigidbody;
} // namespace engine

class ReplayManager : public engine::Component {
public:
    enum class State : std::int32_t { Stop = 0, Pause = 1, Record = 2, Play = 3 };

    // One sample of one node.
    class Trans {
    public:
        Trans() = default;
        Trans(float time, const glm::vec3& position, const glm::quat& rotation)
            : time(time), position(position), rotation(rotation) {}
        float time = 0.0f;                              // physics clock at the sampling step, seconds
        glm::vec3 position{0.0f};                       // world
        glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};     // world
    };

    static constexpr int columns = 200;   // samples per track: 4 s of 0.02 s steps

    // --- Class-level state -----------------------------------------------------
    static inline ReplayManager* instance = nullptr;
    static inline float speed = 0.05f;                       // recorded seconds shown per real second
    // Frozen for playback; tracks 0..n-1 of recordedPath. Emptied when the
    // manager that collected them goes away, so nothing points into a
    // scene that no longer exists.
    static inline std::vector<engine::Rigidbody*> bodies;
    // One row per body, then one per entry of otherTransforms; `columns` samples each.
    static inline std::vector<std::vector<Trans>> recordedPath;
    static inline float index = 0.0f;                        // playback position, samples (fractional)
    static inline State playerState = State::Stop;
    static inline float camp = 0.02f;                        // physics step, seconds; copied into timer
    static inline float timer = 0.0f;                        // camp at every sample; nothing reads it

    // --- Scene configuration ---------------------------------------------------
    // Recorded and replayed but never frozen: they keep their own physics settings.
    std::vector<engine::Node*> otherTransforms;

    int counter = 0;   // samples of the current recording, at most `columns`

    // --- Operations --------------------------------------------------------------
    // Records the next forSecond seconds (clears counter, index and timer).
    void StartRecord(float forSecond);
    void StopRecord();
    engine::Sequence AutoStop(float seconds);

    // From the first sample, or from the paused position after Pause(); freezes the bodies.
    static void Play();
    // The nodes keep their last pose.
    static void Pause();
    // The bodies stay frozen until SetKinematic(false).
    static void Stop();
    // Kinematic flag of every body and trigger flag of the colliders on its node.
    static void SetKinematic(bool constrained);

    // The pose between two samples: positions interpolated linearly, rotations
    // by the normalised blend along the shorter arc; f clamped to [0, 1].
    static Trans Interpolate(const Trans& a, const Trans& b, float f);
    // Samples recorded by the live manager; 0 without one.
    static int RecordedSamples() { return instance ? instance->counter : 0; }

    void Awake() override;
    void Start() override;
    void FixedUpdate() override;
    void LateUpdate() override;
    void OnDestroy() override;

private:
    engine::SequenceId autoStop = 0;
    bool tooShortLogged = false;
};
