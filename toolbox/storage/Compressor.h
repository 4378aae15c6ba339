#pragma once
// Compressor: keeps its scene node alive across scene loads from the moment
// it is created (Awake); nothing else. Only a root node can survive a scene
// load, so on a child it keeps the child's root.
#include "engine/core/Component.h"

namespace ostrane::toolbox {

class Compressor : public engine::Component {
public:
    void Awake() override;
};

} // namespace ostrane::toolbox
