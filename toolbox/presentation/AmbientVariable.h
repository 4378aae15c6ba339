#pragma once
// AmbientVariable: one value in a development run, another in a build.
#include <string>

#include "engine/platform/Platform.h"
#include "toolbox/presentation/AdaptiveVariable.h"

namespace ostrane::toolbox {

template <class T> class AmbientVariable : public AdaptiveVariable<T> {
public:
    T m_editorValue{}, m_buildValue{};
    T value() const override { return engine::Platform::isEditor ? m_editorValue : m_buildValue; }
};
using AmbientFloat = AmbientVariable<float>;
using AmbientInt = AmbientVariable<int>;
using AmbientString = AmbientVariable<std::string>;
using AmbientBool = AmbientVariable<bool>;

} // namespace ostrane::toolbox
