/*
 * Runs seven registration functions in a fixed order, one for each group of components, and must
 * be called before the first scene that uses them loads.
 */
#include "game/GameComponents.h"

#include "game/CrashComponents.h"
#include "game/HandleComponents.h"
#include "game/PoseComponents.h"
#include "menu/LanguageManager.h"
#include "menu/MenuComponents.h"
#include "profile/ProfileComponents.h"
#include "services/ServicesComponents.h"

void RegisterGameComponents() {
    RegisterLanguageComponents();
    RegisterProfileComponents();
    RegisterMenuComponents();
    RegisterHandleComponents();
    RegisterPoseComponents();
    RegisterCrashComponents();
    RegisterServicesComponents();
}
