/*
 * Marks the root of the component's node to outlive scene loads.
 */
#include "toolbox/storage/Compressor.h"

#include "engine/core/Node.h"

namespace ostrane::toolbox {

void Compressor::Awake() {
    if (node) node->Root()->DontDestroyOnLoad();
}

} // namespace ostrane::toolbox
