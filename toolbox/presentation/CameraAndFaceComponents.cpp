/*
 * Binds the names used in scene files to the members of the camera, look, eye and mouth
 * components. Each Type call opens a chain in which Field ties a name to a data member, Method to
 * a function without arguments, and Call to a lambda that unpacks a MethodArgument first. The
 * strings are what scene files refer to, so a C++ member can be renamed freely, while a changed
 * string no longer matches existing scenes.
 */
#include "toolbox/presentation/CameraAndFaceComponents.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Node.h"
#include "toolbox/presentation/AutoMouth.h"
#include "toolbox/presentation/CameraAnimation.h"
#include "toolbox/presentation/CameraDirector.h"
#include "toolbox/presentation/CameraPath.h"
#include "toolbox/presentation/CameraPathNode.h"
#include "toolbox/presentation/CameraShot.h"
#include "toolbox/presentation/EventOnLookAtPoint.h"
#include "toolbox/presentation/Eyes.h"
#include "toolbox/presentation/LookObject.h"

namespace ostrane::toolbox {

namespace {
using engine::ComponentRegistry;
using engine::MethodArgument;
// Only a boolean true counts. The type is tested before get, so a missing value, a number or a
// string reads as false instead of being converted.
bool BoolArgument(const MethodArgument& a) { return a.value.is_boolean() && a.value.get<bool>(); }
} // namespace

void RegisterCameraAndFaceComponents() {
    using namespace camerasystem;
    // onLock and onUnlock are the same event lists to which CameraAnimation adds its own listeners
    // in Start, so listeners from a scene and from code share them.
    ComponentRegistry::Type<CameraShot>("CameraShot")
        .Field("fieldOfView", &CameraShot::fieldOfView)
        .Field("orthographicSize", &CameraShot::orthographicSize)
        .Field("nearClipPlane", &CameraShot::nearClipPlane)
        .Field("farClipPlane", &CameraShot::farClipPlane)
        .Field("changeOnEnable", &CameraShot::changeOnEnable)
        .Field("immediate", &CameraShot::immediate)
        .Field("lookTarget", &CameraShot::lookTarget)
        .Field("lookTargetSmooth", &CameraShot::lookTargetSmooth)
        .Field("useCustomSwapTime", &CameraShot::useCustomSwapTime)
        .Field("customSwapTime", &CameraShot::customSwapTime)
        .Field("followTarget", &CameraShot::followTarget)
        .Field("followTargetSmooth", &CameraShot::followTargetSmooth)
        .Field("onLock", &CameraShot::onLock)
        .Field("onUnlock", &CameraShot::onUnlock)
        .Method("Lock", &CameraShot::Lock);
    // controlledCamera and defaultPlace are bound to node members, not to component pointers. The
    // director looks up the Camera and the CameraShot on those nodes itself when it first needs
    // them, by which time the scene's references are resolved.
    ComponentRegistry::Type<CameraDirector>("CameraDirector")
        .Field("controlledCamera", &CameraDirector::controlledCameraNode)
        .Field("swapTime", &CameraDirector::swapTime)
        .Field("changeBehaviour", &CameraDirector::changeBehaviour)
        .Field("defaultPlace", &CameraDirector::defaultPlaceNode)
        .Field("updateInLateStep", &CameraDirector::updateInLateStep)
        .Field("positionTransition", &CameraDirector::positionTransition)
        .Field("rotationTransition", &CameraDirector::rotationTransition)
        .Field("posTransitionCurve", &CameraDirector::posTransitionCurve)
        .Field("rotTransitionCurve", &CameraDirector::rotTransitionCurve)
        .Field("midPush", &CameraDirector::midPush)
        .Field("midPushIntensity", &CameraDirector::midPushIntensity)
        .Call("ChangeToDefault", [](CameraDirector& d, const MethodArgument& a) { d.ChangeToDefault(BoolArgument(a)); })
        // The node argument is the shot's node; the value, when true, asks for a jump.
        .Call("ChangeCameraShot", [](CameraDirector& d, const MethodArgument& a) {
            // Without a node the call does nothing. A node that has no CameraShot gives null,
            // which ChangeCameraShot ignores.
            if (a.node) d.ChangeCameraShot(a.node->GetComponent<CameraShot>(), BoolArgument(a));
        });
    // Only the settings are registered. startPosition, offset and noiseEffectTimer are running
    // state that Start, EnableMotion and DisableMotion overwrite. Calling EnableMotion while the
    // motion runs starts the drift and the noise fade again from zero.
    ComponentRegistry::Type<CameraAnimation>("CameraAnimation")
        .Field("motionDirection", &CameraAnimation::motionDirection)
        .Field("speed", &CameraAnimation::speed)
        .Field("noiseIntensity", &CameraAnimation::noiseIntensity)
        .Field("noiseSpeed", &CameraAnimation::noiseSpeed)
        .Method("EnableMotion", &CameraAnimation::EnableMotion)
        .Method("DisableMotion", &CameraAnimation::DisableMotion);
    // alpha can be reached in two ways: the field writes the member directly, while SetAlpha goes
    // through the Alpha function.
    ComponentRegistry::Type<CameraPath>("CameraPath")
        .Field("controlPoints", &CameraPath::controlPoints)
        .Field("alpha", &CameraPath::alpha)
        .Field("stepsNum", &CameraPath::stepsNum)
        .Field("target", &CameraPath::target)
        .Field("transition", &CameraPath::transition)
        .Method("Play", &CameraPath::Play)
        .Call("SetAlpha", [](CameraPath& p, const MethodArgument& a) {
            // Whole numbers pass the test too, so 1 arrives as 1.0f. Other types leave the path as
            // it is.
            if (a.value.is_number()) p.Alpha(a.value.get<float>());
        });
    ComponentRegistry::Type<CameraPathNode>("CameraPathNode").Field("alignWithSpline", &CameraPathNode::alignWithSpline);
    ComponentRegistry::Type<LookObject>("LookObject").Field("target", &LookObject::target);
    // The three event lists are registered like ordinary fields, next to the two node references
    // and the angle.
    ComponentRegistry::Type<EventOnLookAtPoint>("EventOnLookAtPoint")
        .Field("subject", &EventOnLookAtPoint::subject)
        .Field("target", &EventOnLookAtPoint::target)
        .Field("minAngle", &EventOnLookAtPoint::minAngle)
        .Field("onStartLook", &EventOnLookAtPoint::onStartLook)
        .Field("onLook", &EventOnLookAtPoint::onLook)
        .Field("onStopLook", &EventOnLookAtPoint::onStopLook)
        .Call("Prin", [](EventOnLookAtPoint& e, const MethodArgument& a) {
            // A non-string argument becomes an empty string and the call still goes ahead, unlike
            // SetAlpha and SetArousal, which skip the call on a wrong type.
            e.Prin(a.value.is_string() ? a.value.get<std::string>() : std::string());
        });

    using bodysimulation::Eyes;
    // skinnedMeshRenderer is bound to skinnedMeshRendererNode, so a scene names the node and not
    // the renderer on it. The functions without arguments are bound directly; SetArousal needs a
    // lambda to take the number out of its argument.
    ComponentRegistry::Type<Eyes>("Eyes")
        .Field("leftEye", &Eyes::leftEye)
        .Field("rightEye", &Eyes::rightEye)
        .Field("lookRef", &Eyes::lookRef)
        .Field("skinnedMeshRenderer", &Eyes::skinnedMeshRendererNode)
        .Field("blinkRange", &Eyes::blinkRange)
        .Field("blinkBlendId", &Eyes::blinkBlendId)
        .Field("blinkDurationRange", &Eyes::blinkDurationRange)
        .Field("blinkDuration", &Eyes::blinkDuration)
        .Field("maxOffset", &Eyes::maxOffset)
        .Field("offsetSightChangeDuration", &Eyes::offsetSightChangeDuration)
        .Method("Open", &Eyes::Open)
        .Method("Close", &Eyes::Close)
        .Method("Blink", &Eyes::Blink)
        .Method("StartBlinkLoop", &Eyes::StartBlinkLoop)
        .Method("StopBlinkLoop", &Eyes::StopBlinkLoop)
        .Call("SetArousal", [](Eyes& e, const MethodArgument& a) {
            // An argument that is not a number leaves the arousal unchanged.
            if (a.value.is_number()) e.arousal(a.value.get<float>());
        });
    using virtualhuman::AutoMouth;
    // skinnedMesh again refers to a node member. enableSamplingAtStartup and SetEnableSampling
    // write two different members: the first is a scene setting, the second switches
    // enableSampling when called. Because BoolArgument reads anything but true as false, calling
    // SetEnableSampling without a value turns sampling off.
    ComponentRegistry::Type<AutoMouth>("AutoMouth")
        .Field("skinnedMesh", &AutoMouth::skinnedMeshNode)
        .Field("aBlendShapeIndex", &AutoMouth::aBlendShapeIndex)
        .Field("oBlendShapeIndex", &AutoMouth::oBlendShapeIndex)
        .Field("maxVolume", &AutoMouth::maxVolume)
        .Field("smoothFactor", &AutoMouth::smoothFactor)
        .Field("customPitchSettings", &AutoMouth::customPitchSettings)
        .Field("minPitch", &AutoMouth::minPitch)
        .Field("maxPitch", &AutoMouth::maxPitch)
        .Field("talkNod", &AutoMouth::talkNod)
        .Field("headBone", &AutoMouth::headBone)
        .Field("nodIntensity", &AutoMouth::nodIntensity)
        .Field("nodSpeed", &AutoMouth::nodSpeed)
        .Field("nodSmoothFactor", &AutoMouth::nodSmoothFactor)
        .Field("nodDirection", &AutoMouth::nodDirection)
        .Field("enableSamplingAtStartup", &AutoMouth::enableSamplingAtStartup)
        .Call("SetEnableSampling", [](AutoMouth& m, const MethodArgument& a) { m.enableSampling = BoolArgument(a); });
}

} // namespace ostrane::toolbox
