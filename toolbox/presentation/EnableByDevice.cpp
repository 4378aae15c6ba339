/*
 * Switches on the first content entry for the current device and leaves entries for other devices
 * as they are.
 */
#include "toolbox/presentation/EnableByDevice.h"

#include "engine/core/Node.h"
#include "engine/platform/Platform.h"

namespace ostrane::toolbox {

VRDevice EnableByDevice::currentDevice() const {
    // The forced device counts only in editor runs.
    if (engine::Platform::isEditor && forceDevice) return forcedDevice;
    return VRDeviceDetector::currentDevice();
}

void EnableByDevice::SetActiveContent(const Content& content, bool value) {
    for (engine::Node* n : content.elements)
        if (n) n->SetActive(value);
}

void EnableByDevice::Awake() {
    const VRDevice d = currentDevice();
    const Content* first = nullptr;
    for (const Content& c : contents) {
        if (c.device != d) continue;
        if (!first) first = &c;
        else SetActiveContent(c, false);
    }
    // Activated after the loop, so a node also listed in a later entry for this device ends up
    // active.
    if (first) SetActiveContent(*first, true);
}

} // namespace ostrane::toolbox
