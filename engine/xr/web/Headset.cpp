// The web build's Headset: a browser tab has no OpenXR runtime, so there is
// never a headset (the desktop backend is ../Headset.cpp).
#include "engine/xr/Headset.h"

namespace engine {

const std::optional<Headset::Info>& Headset::Detect() {
    detected = true;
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
