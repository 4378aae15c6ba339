#pragma once
// AlphaSource: a component that offers an opacity to read and write.
#include "engine/core/Component.h"

namespace ostrane::toolbox {

class AlphaSource : public engine::Component {
public:
    virtual float alpha() const = 0;
    virtual void alpha(float value) = 0;
};

} // namespace ostrane::toolbox
