#pragma once
// Note: a remark for the scene's authors; it removes itself when created.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Node.h"

namespace ostrane::toolbox {

class Note : public engine::Component {
public:
    std::string message;
    void Awake() override { engine::Destroy(this); }
};

} // namespace ostrane::toolbox
