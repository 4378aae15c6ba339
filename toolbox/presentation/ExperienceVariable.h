/*
 * Keeps four values side by side and picks one at each read, so nothing is cached and the result
 * can change while the program runs.
 */
#pragma once
// ExperienceVariable: a value per experience (ExperienceSwitcher::currentExperience).
#include <string>

#include "toolbox/presentation/AdaptiveVariable.h"
#include "toolbox/presentation/ExperienceSwitcher.h"

namespace ostrane::toolbox {

template <class T> class ExperienceVariable : public AdaptiveVariable<T> {
public:
    T m_desktop{}, m_touchScreen{}, m_roomscale{}, m_stationary{};
    // Follows the detected experience, not the one set on a switcher, so useSettedInEditor has no
    // effect here.
    T value() const override { return For(ExperienceSwitcher::currentExperience()); }
    T For(ExperienceType e) const {
        switch (e) {
        case ExperienceType::TouchScreen: return m_touchScreen;
        case ExperienceType::Roomscale: return m_roomscale;
        case ExperienceType::Stationary: return m_stationary;
        // Takes Desktop and also any number outside the enum.
        default: return m_desktop;
        }
    }
};
using ExperienceFloat = ExperienceVariable<float>;
using ExperienceInt = ExperienceVariable<int>;
using ExperienceString = ExperienceVariable<std::string>;
using ExperienceBool = ExperienceVariable<bool>;

} // namespace ostrane::toolbox
