/*
 * Rebuilds the whole label on each SetText call, so a later change of prefix or suffix shows only
 * after another call.
 */
#include "toolbox/presentation/VersionVisualizer.h"

#include "engine/core/Node.h"
#include "engine/platform/Platform.h"
#include "engine/ui/Text.h"

namespace ostrane::toolbox {

std::string VersionVisualizer::GetVersionString() const { return prefix + engine::Platform::VersionString() + suffix; }

void VersionVisualizer::SetText() {
    if (auto* t = node->GetComponent<engine::Text>()) t->text = GetVersionString();
}

} // namespace ostrane::toolbox
