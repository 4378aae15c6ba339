/*
 * Dumps the names of a node tree to a text file once at start, through one stream member that the
 * recursion shares.
 */
#include "menu/PrintHierarchy.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/core/Node.h"

void PrintHierarchy::PrintH(const engine::Node& trf) {
    write << trf.name << '\n';
    for (const auto& child : trf.Children()) PrintH(*child);
}

void PrintHierarchy::Start() {
    const std::string file = node->name + "Hierarchy.txt";
    write.open(file, std::ios::out | std::ios::trunc);
    if (!write) {
        // Nothing depends on the file; the scene goes on without it.
        engine::Log::Warning("PrintHierarchy: \"" + file + "\" could not be created; no hierarchy written");
        return;
    }
    PrintH(*node);
    write.close();
    // Checked after close, because buffered output may fail only when it is flushed.
    if (write.fail()) engine::Log::Warning("PrintHierarchy: writing \"" + file + "\" failed");
}
