#include "game/GameComponents.h"

#include "game/HandleComponents.h"
#include "menu/LanguageManager.h"
#include "profile/ProfileComponents.h"

void RegisterGameComponents() {
    RegisterLanguageComponents();
    RegisterProfileComponents();
    RegisterHandleComponents();
}
