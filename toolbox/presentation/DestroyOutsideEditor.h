#pragma once
// DestroyOutsideEditor: its node exists only in development runs (--editor).
#include "engine/core/Component.h"
#include "engine/core/Node.h"
#include "engine/platform/Platform.h"

namespace ostrane::toolbox {

class DestroyOutsideEditor : public engine::Component {
public:
    void Awake() override {
        if (!engine::Platform::isEditor) engine::Destroy(node);
    }
};

} // namespace ostrane::toolbox
