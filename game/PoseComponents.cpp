/*
 * Binds string names to the camera and pose classes and to the data members that can be set
 * through the registry.
 */
#include "game/PoseComponents.h"

#include "engine/core/ComponentRegistry.h"
#include "game/AdaptCamera.h"
#include "game/CameraManager.h"
#include "game/CopyBones.h"
#include "game/CopyRotation.h"
#include "game/RagdollManager.h"

void RegisterPoseComponents() {
    using engine::ComponentRegistry;
    ComponentRegistry::Type<CameraManager>("CameraManager")
        .Field("replayCamCurve", &CameraManager::replayCamCurve)
        .Field("quakeCamCurve", &CameraManager::quakeCamCurve)
        .Field("cameraLink", &CameraManager::cameraLink);
    ComponentRegistry::Type<AdaptCamera>("AdaptCamera")
        .Field("orig", &AdaptCamera::orig)
        .Field("final", &AdaptCamera::final);
    ComponentRegistry::Type<CopyBones>("CopyBones").Field("other", &CopyBones::other);
    ComponentRegistry::Type<CopyRotation>("CopyRotation").Field("target", &CopyRotation::target);
    // RagdollManager reads each ...Values pair as the result at parameter 0 (x) and at parameter 1
    // (y), so swapping the ends reverses the movement. The ends of handsXValues must differ, and
    // so must those of handsYValues, because InitHandsAlpha divides by their difference.
    ComponentRegistry::Type<RagdollManager>("RagdollManager")
        .Field("basePosition", &RagdollManager::basePosition)
        .Field("feetValues", &RagdollManager::feetValues)
        .Field("backRotationValues", &RagdollManager::backRotationValues)
        .Field("handsXValues", &RagdollManager::handsXValues)
        .Field("handsYValues", &RagdollManager::handsYValues)
        .Field("displaceHandDown", &RagdollManager::displaceHandDown)
        .Field("displaceHandUp", &RagdollManager::displaceHandUp)
        .Field("xHandsLimit", &RagdollManager::xHandsLimit)
        .Field("yHandsLimit", &RagdollManager::yHandsLimit)
        .Field("skeletonType", &RagdollManager::skeletonType);
}
