/*
 * Runs the localisation setup in Awake, before Start, passing false to the manager.
 */
#include "toolbox/presentation/PreloadLocalizationData.h"

#include "toolbox/presentation/LocalizationManager.h"

namespace ostrane::toolbox {

void PreloadLocalizationData::Awake() { LocalizationManager::InitializeLocalizationData(false); }

} // namespace ostrane::toolbox
