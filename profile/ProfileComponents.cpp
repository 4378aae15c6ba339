#include "profile/ProfileComponents.h"

#include "engine/core/ComponentRegistry.h"
#include "profile/ProfileManager.h"

void RegisterProfileComponents() {
    engine::ComponentRegistry::Type<ProfileManager>("ProfileManager")
        .Field("clearProfile", &ProfileManager::clearProfile);
}
