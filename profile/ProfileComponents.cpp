/*
 * Binds type and field names to classes and member pointers; the strings are the scene files' side
 * of the bond, so renaming a member leaves them unchanged.
 */
#include "profile/ProfileComponents.h"

#include "engine/core/ComponentRegistry.h"
#include "profile/ProfileManager.h"
#include "profile/SceneConsole.h"

void RegisterProfileComponents() {
    engine::ComponentRegistry::Type<ProfileManager>("ProfileManager")
        .Field("clearProfile", &ProfileManager::clearProfile);
    engine::ComponentRegistry::Type<ostrane::SceneConsole>("SceneConsole")
        .Field("panel", &ostrane::SceneConsole::panel)
        .Field("textRect", &ostrane::SceneConsole::textRect)
        .Field("beepClip", &ostrane::SceneConsole::beepClip);
}
