/*
 * Hands the chosen language to LocalizationManager once, on waking, and otherwise leaves the
 * manager alone.
 */
#include "toolbox/presentation/ForceLanguage.h"

#include "engine/platform/Platform.h"
#include "toolbox/presentation/LocalizationManager.h"

namespace ostrane::toolbox {

void ForceLanguage::Awake() {
    if (engine::Platform::isEditor || enableOnBuild) LocalizationManager::SetSettedLanguage(systemLanguage);
}

} // namespace ostrane::toolbox
