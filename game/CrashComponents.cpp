/*
 * Ties the names used in scene data to C++ types and members, one chained registration per
 * component type. The strings are separate from the member names, so a member can be renamed
 * without touching its scene name.
 */
#include "game/CrashComponents.h"

#include "engine/core/ComponentRegistry.h"
#include "game/CrashManager.h"
#include "game/DamageVisualizer.h"
#include "game/GameManager.h"
#include "game/ReplayManager.h"

void RegisterCrashComponents() {
    using engine::ComponentRegistry;
    // Several names differ from their members: "crash" fills crashPath and "bloodLimbs" fills
    // bloodLimbNodes.
    ComponentRegistry::Type<GameManager>("GameManager")
        .Field("hills", &GameManager::hills)
        .Field("sky", &GameManager::sky)
        .Field("crashCurve", &GameManager::crashCurve)
        .Field("crash", &GameManager::crashPath)
        .Field("planeCruise", &GameManager::planeCruisePath)
        .Field("SloMo_In", &GameManager::SloMo_InPath)
        .Field("SloMo_Out", &GameManager::SloMo_OutPath)
        .Field("slomoSound", &GameManager::slomoSoundPath)
        .Field("frontSeatColliders", &GameManager::frontSeatColliders)
        .Field("bloodLimbs", &GameManager::bloodLimbNodes)
        .Field("shader", &GameManager::shader)
        .Field("crashTime", &GameManager::crashTime);
    // No fields are needed, since Awake finds the bodies and the pose model in the subtree.
    ComponentRegistry::Type<CrashManager>("CrashManager");
    // The scene name "controlledMaterial" fills markNode, not the member of that name, which Start
    // takes from the node's renderer.
    ComponentRegistry::Type<DamageVisualizer>("DamageVisualizer")
        .Field("controlledMaterial", &DamageVisualizer::markNode)
        .Field("enableVisualization", &DamageVisualizer::enableVisualization);
    ComponentRegistry::Type<ReplayManager>("ReplayManager").Field("otherTransforms", &ReplayManager::otherTransforms);
}
