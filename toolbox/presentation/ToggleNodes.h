#pragma once
// ToggleNodes: switches each listed node on when it is inactive in the
// hierarchy and off otherwise.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Node.h"

namespace ostrane::toolbox::debugutility {

class ToggleNodes : public engine::Component {
public:
    std::vector<engine::Node*> nodes;
    void Toggle() {
        for (engine::Node* n : nodes)
            if (n) n->SetActive(!n->ActiveInHierarchy());
    }
};

} // namespace ostrane::toolbox::debugutility
