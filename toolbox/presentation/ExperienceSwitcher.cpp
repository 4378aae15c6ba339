/*
 * Reduces platform, headset and touch facts to one experience and one platform, then hands their
 * names to Tags so that the scene follows. Initialize, run from Awake, sends both through the
 * setters, and the experience setter also tells its listeners. Update only records touches in a
 * flag shared by all instances, so a first touch alters what currentExperience returns afterwards
 * but switches nothing by itself.
 */
#include "toolbox/presentation/ExperienceSwitcher.h"

#include "engine/input/Input.h"
#include "engine/platform/Platform.h"
#include "engine/xr/Headset.h"
#include "toolbox/presentation/Tags.h"
#include "toolbox/presentation/VRDeviceDetector.h"

namespace ostrane::toolbox {

namespace {
// These strings must stay equal to the entries of experiencesTagDefinition, since SwitchTags
// receives both.
const char* ExperienceName(ExperienceType e) {
    switch (e) {
    case ExperienceType::Desktop: return "Desktop";
    case ExperienceType::TouchScreen: return "TouchScreen";
    case ExperienceType::Roomscale: return "Roomscale";
    case ExperienceType::Stationary: return "Stationary";
    }
    return "Desktop";
}
const char* PlatformName(PlatformType p) {
    switch (p) {
    case PlatformType::Desktop: return "Desktop";
    case PlatformType::Mobile: return "Mobile";
    case PlatformType::WebGL: return "WebGL";
    }
    return "Desktop";
}
} // namespace

ExperienceType ExperienceSwitcher::ExperienceFor(bool mobile, bool rendering, bool detected, bool roomscale, bool touches) {
    if (!mobile) {
        // Off mobile a rendering headset means Roomscale whatever the roomscale argument says; on
        // mobile a detected device is enough, even before it renders, and roomscale then decides.
        if (rendering) return ExperienceType::Roomscale;
        return touches ? ExperienceType::TouchScreen : ExperienceType::Desktop;
    }
    if (rendering || detected) return roomscale ? ExperienceType::Roomscale : ExperienceType::Stationary;
    return ExperienceType::TouchScreen;
}

ExperienceType ExperienceSwitcher::currentExperience() {
    const bool detected = VRDeviceDetector::isVrPlatform();
    return ExperienceFor(engine::Platform::isMobile, engine::Headset::RenderingActive(), detected,
                         detected && VRDeviceDetector::roomscaleTrackingCapable(), touchesSeen);
}

PlatformType ExperienceSwitcher::currentPlatform() {
    return engine::Platform::isMobile ? PlatformType::Mobile : PlatformType::Desktop;
}

void ExperienceSwitcher::settedExperience(ExperienceType e) {
    // Stored before the tags switch and the event fires, so a listener that reads
    // settedExperience() gets the new value.
    m_settedExperience = e;
    Tags::SwitchTags(ExperienceName(e), &experiencesTagDefinition);
    onChangeExperience.Invoke(e);
}

void ExperienceSwitcher::settedPlatform(PlatformType p) {
    m_settedPlatform = p;
    Tags::SwitchTags(PlatformName(p), &platformsTagDefinition);
}

void ExperienceSwitcher::Initialize() {
    initialized = true;
    const bool chosen = engine::Platform::isEditor && useSettedInEditor;
    settedExperience(chosen ? m_settedExperience : currentExperience());
    settedPlatform(chosen ? m_settedPlatform : currentPlatform());
}

void ExperienceSwitcher::Update() {
    // A desktop window that reports touches is a touch screen from then on.
    if (!touchesSeen && engine::Input::TouchCount() > 0) touchesSeen = true;
}

} // namespace ostrane::toolbox
