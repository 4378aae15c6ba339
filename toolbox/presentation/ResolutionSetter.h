#pragma once
// ---------------------------------------------------------------------------
// ResolutionSetter: renders the game at a fraction of the screen's original
// size and sets the target frame rate. The original size is recorded once a
// run, by the first setter created; on its first frame a setter whose scale
// differs from the one already set switches to (original · scale) full
// screen, so a later setter with the same scale changes nothing.
// ---------------------------------------------------------------------------
#include "engine/core/Component.h"

namespace ostrane::toolbox {

class ResolutionSetter : public engine::Component {
public:
    float scale = 1.0f;
    int targetFramerate = 60;

    static inline float settedScale = 1.0f;
    static inline bool originalValuesSaved = false;
    static inline int originalWidth = 0;
    static inline int originalHeight = 0;

    // (originalWidth · scale, originalHeight · scale), truncated, full
    // screen. A scale that leaves no pixel is refused with a log line.
    static void SetResolution(float scale);
    static void SetTargetFramerate(int targetFramerate);
    // Records the screen's size, once a run.
    static void SaveOriginalValues();
    // Back to the state at program start (tests).
    static void ResetClassState();

    void Awake() override;
    void Start() override;
};

} // namespace ostrane::toolbox
