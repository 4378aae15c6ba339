#pragma once
// ---------------------------------------------------------------------------
// Screenshot: one live instance for the run (a second one destroys its
// node); Take() writes "[yyyy-MM-dd HH-mm-ss] Screenshot NN.png" into the
// Screenshots folder beside the data folder at the end of the frame.
// ---------------------------------------------------------------------------
#include <string>

#include "engine/core/Component.h"

namespace ostrane::toolbox {

class Screenshot : public engine::Component {
public:
    static constexpr const char* FOLDER_NAME = "Screenshots";
    static inline Screenshot* instance = nullptr;
    int superSize = 1;   // frames are written at the window's size
    int index = 0;

    // The file name of shot number n taken at the local time given.
    static std::string FileName(const std::string& localTime, int n);
    // The path written (logged as "Screenshot saved: " + path).
    std::string Take();

    void Awake() override;
    void OnDestroy() override;
};

} // namespace ostrane::toolbox
