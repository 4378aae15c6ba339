/*
 * Tells the component registry the names under which fields and methods of the pose, attachment
 * and path components can be reached as data. Each Type call names one class; Field binds a member
 * directly, Method binds a call without argument, and Call wraps a lambda that unpacks a
 * MethodArgument first. Argument checking therefore sits in the lambdas, and the components
 * receive plain C++ values. The strings are the outside contract: a member can be renamed as long
 * as its string stays.
 */
#include "toolbox/presentation/PoseAndPathComponents.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Node.h"
#include "toolbox/presentation/AttachToCamera.h"
#include "toolbox/presentation/AttachToObject.h"
#include "toolbox/presentation/BezierPath.h"
#include "toolbox/presentation/Billboard.h"
#include "toolbox/presentation/HierarchyPoses.h"
#include "toolbox/presentation/SetLocalPose.h"
#include "toolbox/presentation/SplinePath.h"
#include "toolbox/presentation/WireGenerator.h"

namespace ostrane::toolbox {

namespace {
using engine::ComponentRegistry;
using engine::MethodArgument;
// Anything but a JSON integer, also 2.0 or the string "2", becomes -1, so the pose methods must
// cope with an index that fits no pose.
int IntArgument(const MethodArgument& a) { return a.value.is_number_integer() ? a.value.get<int>() : -1; }

// Shared by both attachment types so that their common names cannot drift apart. It takes over the
// temporary builder, and the lambdas are typed on T so that each entry works on its own class.
template <class T> void AttachFields(ComponentRegistry::Builder<T>&& b) {
    b.Field("mode", &AttachToObject::mode)
        .Field("attachType", &AttachToObject::attachType)
        .Field("target", &AttachToObject::m_target)
        .Field("update", &AttachToObject::update)
        .Field("smooth", &AttachToObject::smooth)
        .Field("smoothFactor", &AttachToObject::smoothFactor)
        .Field("followInLateStep", &AttachToObject::followInLateStep)
        .Method("Toggle", &T::Toggle)
        .Method("RecordTransformation", &T::RecordTransformation)
        .Call("SetTarget", [](T& c, const MethodArgument& a) { c.SetTarget(a.node); })
        // {"position": [x, y, z], "rotation": [x, y, z] (Euler degrees)}: the FromTo pose.
        .Call("SetTransformation", [](T& c, const MethodArgument& a) {
            if (!a.value.is_object()) return ComponentRegistry::ArgumentMismatch("SetTransformation");
            // Starts from a default pose, so a key left out resets that part to the default
            // instead of keeping the component's earlier value.
            TransformPose pose;
            if (a.value.contains("position") && !engine::detail::Assign(pose.position, a.value["position"]))
                return ComponentRegistry::ArgumentMismatch("SetTransformation");
            if (a.value.contains("rotation") && !engine::detail::Assign(pose.rotation, a.value["rotation"]))
                return ComponentRegistry::ArgumentMismatch("SetTransformation");
            // Stored only after both parts were read, so a malformed rotation does not leave a
            // half-changed transformation.
            c.transformation = pose;
        });
}
} // namespace

void RegisterPoseAndPathComponents() {
    using namespace ostrane::toolbox::procgenutility;

    // currentPoseIndex is bound to the member itself, so setting the field changes the number
    // without going through SetPose.
    ComponentRegistry::Type<HierarchyPoses>("HierarchyPoses")
        .Field("rootTransform", &HierarchyPoses::rootTransform)
        .Field("animationDuration", &HierarchyPoses::animationDuration)
        .Field("currentPoseIndex", &HierarchyPoses::m_currentPoseIndex)
        .Call("SetPose", [](HierarchyPoses& h, const MethodArgument& a) { h.SetPose(IntArgument(a)); })
        .Call("AnimatoToPose", [](HierarchyPoses& h, const MethodArgument& a) { h.AnimatoToPose(IntArgument(a)); })
        .Call("CreatePose", [](HierarchyPoses& h, const MethodArgument& a) {
            // A missing or non-string argument passes an empty name on.
            h.CreatePose(a.value.is_string() ? a.value.get<std::string>() : std::string());
        })
        .Call("UpdatePose", [](HierarchyPoses& h, const MethodArgument& a) { h.UpdatePose(IntArgument(a)); })
        .Call("DeletePose", [](HierarchyPoses& h, const MethodArgument& a) { h.DeletePose(IntArgument(a)); })
        .Method("ReloadRoot", &HierarchyPoses::ReloadRoot);
    ComponentRegistry::Type<SetLocalPose>("SetLocalPose")
        .Field("target", &SetLocalPose::target)
        .Field("localPosition", &SetLocalPose::localPosition)
        .Field("localRotation", &SetLocalPose::localRotation)
        .Field("localScale", &SetLocalPose::localScale)
        .Method("Set", &SetLocalPose::Set)
        .Method("LoadActualPose", &SetLocalPose::LoadActualPose);
    AttachFields(ComponentRegistry::Type<AttachToObject>("AttachToObject"));
    AttachFields(ComponentRegistry::Type<AttachToCamera>("AttachToCamera"));
    // AttachFields has used up its builder, so the extra field needs a second Type call with the
    // same name; this relies on that call extending the entry, not replacing it.
    ComponentRegistry::Type<AttachToCamera>("AttachToCamera").Field("cameraTransform", &AttachToCamera::cameraTransform);
    ComponentRegistry::Type<Billboard>("Billboard")
        .Field("invert", &Billboard::invert)
        .Field("fixScale", &Billboard::fixScale)
        .Field("factor", &Billboard::factor)
        .Field("useCustomTarget", &Billboard::useCustomTarget)
        .Field("target", &Billboard::m_target)
        .Method("UpdatePosition", &Billboard::UpdatePosition);
    // Only settings are registered; the samples and the version that Path keeps are not reachable
    // by name.
    ComponentRegistry::Type<BezierPath>("BezierPath")
        .Field("start", &BezierPath::start)
        .Field("end", &BezierPath::end)
        .Field("distanceMultiplier", &BezierPath::distanceMultiplier)
        .Field("resolution", &BezierPath::resolution)
        .Field("gravityMultiplier", &BezierPath::gravityMultiplier)
        .Field("minGravityDistance", &BezierPath::minGravityDistance)
        .Field("maxGravityDistance", &BezierPath::maxGravityDistance)
        .Method("SetMaxGravityDistance", &BezierPath::SetMaxGravityDistance);
    ComponentRegistry::Type<SplinePath>("SplinePath")
        .Field("closedLoop", &SplinePath::closedLoop)
        .Field("resolution", &SplinePath::resolution)
        .Field("drawNormal", &SplinePath::drawNormal)
        .Field("drawTangent", &SplinePath::drawTangent)
        .Field("normalExtrusion", &SplinePath::normalExtrusion)
        .Field("tangentExtrusion", &SplinePath::tangentExtrusion);
    // Setting one of these fields does not run Create, which is registered as a call of its own.
    ComponentRegistry::Type<WireGenerator>("WireGenerator")
        .Field("sides", &WireGenerator::sides)
        .Field("radius", &WireGenerator::radius)
        .Field("invertNormals", &WireGenerator::invertNormals)
        .Field("updateInRealtime", &WireGenerator::updateInRealtime)
        .Method("Create", &WireGenerator::Create);
}

} // namespace ostrane::toolbox
