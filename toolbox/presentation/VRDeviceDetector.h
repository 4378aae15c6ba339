#pragma once
// ---------------------------------------------------------------------------
// VRDeviceDetector: which headset runs the program, from the name the
// OpenXR runtime reports (engine::Headset). Without a runtime or a headset
// the device is Unknown, and the experience follows the platform.
// ---------------------------------------------------------------------------
#include <string>

namespace ostrane::toolbox {

enum class VRDevice : int { Unknown = 0, Oculus_Go = 1, Oculus_Quest = 2, HTC_Vive = 3, Samsung_Gear = 4, Oculus_Rift = 5, Pico = 6 };

class VRDeviceDetector {
public:
    static constexpr const char* OCULUS_STRING = "oculus";
    static constexpr const char* QUEST_STRING = "quest";
    static constexpr const char* VIVE_STRING = "vive";
    static constexpr const char* VIVE_PRO_STRING = "vive_pro";
    static constexpr const char* PICO_STRING = "pico";
    static constexpr VRDevice DEFAULT_DEVICE = VRDevice::HTC_Vive;
    static inline VRDevice m_currentDevice = VRDevice::Unknown;

    static std::string model();                 // the headset's name, "" without one
    static VRDevice currentDevice();
    static bool roomscaleTrackingCapable();
    static bool isVrPlatform() { return currentDevice() != VRDevice::Unknown; }

    // The rule of currentDevice for given names (the headset's and the
    // system device's); a headset must be present for anything but Unknown.
    static VRDevice Recognise(const std::string& headsetName, const std::string& deviceName, bool mobile);
};

} // namespace ostrane::toolbox
