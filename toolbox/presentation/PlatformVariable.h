/*
 * Chooses between two stored values at each read by asking ExperienceSwitcher for the current
 * platform, so a platform change takes effect at the next read.
 */
#pragma once
// PlatformVariable: one value on a mobile platform, another elsewhere.
#include <string>

#include "toolbox/presentation/AdaptiveVariable.h"
#include "toolbox/presentation/ExperienceSwitcher.h"

namespace ostrane::toolbox {

template <class T> class PlatformVariable : public AdaptiveVariable<T> {
public:
    // Value-initialised: 0, false or an empty string until set.
    T m_desktop{}, m_mobile{};
    T value() const override { return ExperienceSwitcher::currentPlatform() == PlatformType::Mobile ? m_mobile : m_desktop; }
};
using PlatformFloat = PlatformVariable<float>;
using PlatformInt = PlatformVariable<int>;
using PlatformString = PlatformVariable<std::string>;
using PlatformBool = PlatformVariable<bool>;

} // namespace ostrane::toolbox
