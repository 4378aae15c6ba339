/*
 * Binds string names to four component classes and, for RagDollGUI, to the anchor nodes and the
 * switch that can be set by name.
 */
#include "game/HandleComponents.h"

#include "engine/core/ComponentRegistry.h"
#include "game/BeltManager.h"
#include "game/RagDollGUI.h"
#include "menu/MousePointerManager.h"
#include "menu/SoundManager.h"

void RegisterHandleComponents() {
    using engine::ComponentRegistry;
    ComponentRegistry::Type<RagDollGUI>("RagDollGUI")
        .Field("feetPoint", &RagDollGUI::feetPoint)
        .Field("backPoint", &RagDollGUI::backPoint)
        .Field("handPoint", &RagDollGUI::handPoint)
        .Field("beltPoint", &RagDollGUI::beltPoint)
        .Field("goDownBelt", &RagDollGUI::goDownBelt);
    // Bound by name alone: these three types offer no fields here.
    ComponentRegistry::Type<BeltManager>("BeltManager");
    ComponentRegistry::Type<MousePointerManager>("MousePointerManager");
    ComponentRegistry::Type<SoundManager>("SoundManager");
}
