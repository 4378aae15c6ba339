/*
 * Tells the device by searching the headset's and the system device's names for known substrings.
 * currentDevice asks the runtime until a device is recognised and from then on answers from
 * m_currentDevice.
 */
#include "toolbox/presentation/VRDeviceDetector.h"

#include <algorithm>
#include <cctype>

#include "engine/platform/Platform.h"
#include "engine/xr/Headset.h"

namespace ostrane::toolbox {

namespace {
std::string Lower(std::string s) {
    // tolower is undefined for negative values, hence the unsigned char parameter.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}
} // namespace

std::string VRDeviceDetector::model() {
    const auto& h = engine::Headset::Detect();
    return h ? h->systemName : std::string();
}

VRDevice VRDeviceDetector::Recognise(const std::string& headset, const std::string& device, bool mobile) {
    // The search strings are lower case, so both names are lowered first. This test comes before
    // the Pico one and wins if both would match.
    if (Lower(headset).find(OCULUS_STRING) != std::string::npos || Lower(device).find(OCULUS_STRING) != std::string::npos)
        return VRDevice::Oculus_Quest;
    if (Lower(device).find(PICO_STRING) != std::string::npos || Lower(headset).find(PICO_STRING) != std::string::npos)
        return VRDevice::Pico;
    // No name matched: a desktop headset counts as a Quest, a mobile one stays Unknown.
    return mobile ? VRDevice::Unknown : VRDevice::Oculus_Quest;
}

VRDevice VRDeviceDetector::currentDevice() {
    if (m_currentDevice != VRDevice::Unknown) return m_currentDevice;
    // The name rule applies to a headset the runtime reports; a desktop
    // without one has no headset at all (not a default device).
    const auto& h = engine::Headset::Detect();
    // Unknown is not kept, so the next call asks again.
    if (!h) return VRDevice::Unknown;
    m_currentDevice = Recognise(h->systemName, engine::Platform::DeviceModel(), engine::Platform::isMobile);
    return m_currentDevice;
}

bool VRDeviceDetector::roomscaleTrackingCapable() {
    const VRDevice d = currentDevice();
    return d != VRDevice::Oculus_Go && d != VRDevice::Samsung_Gear;
}

} // namespace ostrane::toolbox
