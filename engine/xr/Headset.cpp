/*
 * Asks the OpenXR runtime whether a head-mounted display is present and remembers the answer.
 * Detect runs the query on its first call and then returns the stored result until Reset; Override
 * stores an answer of the caller's own, so that no query is made.
 */
#include "engine/xr/Headset.h"

#include <cstring>

#include <openxr/openxr.h>

#include "engine/core/Log.h"

namespace engine {

namespace {

std::optional<Headset::Info> Query() {
    XrInstanceCreateInfo create{};
    create.type = XR_TYPE_INSTANCE_CREATE_INFO;
    // The struct starts zeroed and the copy stops one short of the buffer, so the name stays
    // terminated.
    std::strncpy(create.applicationInfo.applicationName, "Altuvo", XR_MAX_APPLICATION_NAME_SIZE - 1);
    create.applicationInfo.applicationVersion = 1;
    std::strncpy(create.applicationInfo.engineName, "Altuvo", XR_MAX_ENGINE_NAME_SIZE - 1);
    create.applicationInfo.apiVersion = XR_MAKE_VERSION(1, 0, 0);
    XrInstance instance = XR_NULL_HANDLE;
    const XrResult r = xrCreateInstance(&create, &instance);
    // No instance was created here, so there is none to destroy.
    if (XR_FAILED(r)) {
        Log::Info("Headset: no OpenXR runtime (" + std::to_string(static_cast<int>(r)) + "); no headset");
        return std::nullopt;
    }
    std::optional<Headset::Info> out;
    XrInstanceProperties ip{};
    ip.type = XR_TYPE_INSTANCE_PROPERTIES;
    std::string runtime = XR_SUCCEEDED(xrGetInstanceProperties(instance, &ip)) ? ip.runtimeName : "";
    XrSystemGetInfo sg{};
    sg.type = XR_TYPE_SYSTEM_GET_INFO;
    sg.formFactor = XR_FORM_FACTOR_HEAD_MOUNTED_DISPLAY;
    XrSystemId system = XR_NULL_SYSTEM_ID;
    if (XR_SUCCEEDED(xrGetSystem(instance, &sg, &system))) {
        XrSystemProperties sp{};
        sp.type = XR_TYPE_SYSTEM_PROPERTIES;
        if (XR_SUCCEEDED(xrGetSystemProperties(instance, system, &sp))) {
            Headset::Info info;
            info.systemName = sp.systemName;
            info.runtimeName = runtime;
            info.positionTracking = sp.trackingProperties.positionTracking == XR_TRUE;
            out = info;
            Log::Info("Headset: " + info.systemName + " through " + runtime);
        }
    } else {
        Log::Info("Headset: OpenXR runtime " + runtime + " has no headset attached");
    }
    // Every path past creation comes through here. The result holds its own copies of the strings
    // and does not need the instance.
    xrDestroyInstance(instance);
    return out;
}

} // namespace

const std::optional<Headset::Info>& Headset::Detect() {
    // A separate flag, because an empty cached value is also a valid answer: no headset is
    // remembered and not asked for again.
    if (!detected) {
        cached = Query();
        detected = true;
    }
    return cached;
}

void Headset::Override(std::optional<Info> info) {
    cached = std::move(info);
    detected = true;
}

void Headset::Reset() {
    cached.reset();
    detected = false;
}

} // namespace engine
