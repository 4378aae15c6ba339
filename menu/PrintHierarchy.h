#pragma once
// ---------------------------------------------------------------------------
// PrintHierarchy: on its first frame writes the names of its node's subtree,
// depth first, each node before its children, one name a line without
// indentation, to "<node name>Hierarchy.txt" in the working directory
// (replacing an older file). A developer's tool for checking the node
// names a scene file produced.
// ---------------------------------------------------------------------------
#include <fstream>

#include "engine/core/Component.h"

namespace engine {
class Node;
}

class PrintHierarchy : public engine::Component {
public:
    std::ofstream write;   // the output file while it is being written

    // Writes trf's name and then, in order, each child's subtree.
    void PrintH(const engine::Node& trf);

    void Start() override;
};
