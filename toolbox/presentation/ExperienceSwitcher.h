#pragma once
// ---------------------------------------------------------------------------
// ExperienceSwitcher: decides the experience (desktop, touch screen, room
// scale or stationary headset) and the platform, and switches the tagged
// scene objects to match: nodes tagged with another member of the
// definition are destroyed, those tagged with the current one activated.
// The touch screen is the experience of a mobile platform, or of a window
// that has reported touches.
// ---------------------------------------------------------------------------
#include "engine/core/Component.h"
#include "engine/core/EventList.h"
#include "toolbox/presentation/TagsDefinition.h"

namespace ostrane::toolbox {

enum class ExperienceType : int { Desktop = 0, TouchScreen = 1, Roomscale = 2, Stationary = 3 };
enum class PlatformType : int { Desktop = 0, Mobile = 1, WebGL = 2 };

class ExperienceSwitcher : public engine::Component {
public:
    TagsDefinition experiencesTagDefinition{{"Desktop", "TouchScreen", "Roomscale", "Stationary"}};
    TagsDefinition platformsTagDefinition{{"Desktop", "Mobile", "WebGL"}};
    engine::EventList<ExperienceType> onChangeExperience;
    ExperienceType m_settedExperience = ExperienceType::Desktop;
    PlatformType m_settedPlatform = PlatformType::Desktop;
    bool initialized = false;
    bool useSettedInEditor = false;   // a development run uses the chosen experience instead of the detected one
    static inline bool touchesSeen = false;

    static ExperienceType currentExperience();
    static PlatformType currentPlatform();
    // The experience table for given facts.
    static ExperienceType ExperienceFor(bool mobile, bool headsetRendering, bool deviceDetected, bool roomscale, bool touches);
    ExperienceType settedExperience() const { return m_settedExperience; }
    void settedExperience(ExperienceType e);
    PlatformType settedPlatform() const { return m_settedPlatform; }
    void settedPlatform(PlatformType p);
    void Initialize();

    void Awake() override { Initialize(); }
    void Update() override;
};

} // namespace ostrane::toolbox
