#pragma once
// AdaptiveVariable: a stored value that differs by editor or build,
// experience, or platform (AmbientVariable, ExperienceVariable,
// PlatformVariable); it reads as its current value.
namespace ostrane::toolbox {

template <class T> class AdaptiveVariable {
public:
    virtual ~AdaptiveVariable() = default;
    virtual T value() const = 0;
    operator T() const { return value(); }
};

} // namespace ostrane::toolbox
