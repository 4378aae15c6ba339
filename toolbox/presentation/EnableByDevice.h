#pragma once
// EnableByDevice: activates the nodes listed for the current headset (the
// first content that names it) and deactivates those of its other contents
// for the same device.
#include <vector>

#include "engine/core/Component.h"
#include "toolbox/presentation/VRDeviceDetector.h"

namespace engine {
class Node;
}

namespace ostrane::toolbox {

class EnableByDevice : public engine::Component {
public:
    struct Content {
        VRDevice device = VRDevice::Unknown;
        std::vector<engine::Node*> elements;
    };
    std::vector<Content> contents;
    bool forceDevice = false;
    VRDevice forcedDevice = VRDevice::Unknown;

    VRDevice currentDevice() const;
    static void SetActiveContent(const Content& content, bool value);
    void Awake() override;
};

} // namespace ostrane::toolbox
