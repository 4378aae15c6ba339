/*
 * Turns a control point along its parent's spline each frame; the path samples this direction
 * without forward offset, so the node's own rotation cannot feed back.
 */
#include "toolbox/presentation/CameraPathNode.h"

#include "engine/core/Node.h"
#include "toolbox/presentation/CameraPath.h"

namespace ostrane::toolbox::camerasystem {

CameraPath* CameraPathNode::cameraPath() const { return node->Parent() ? node->Parent()->GetComponent<CameraPath>() : nullptr; }

void CameraPathNode::Update() {
    if (!alignWithSpline) return;
    if (CameraPath* path = cameraPath()) node->SetRotation(path->GetControlPointSplineRotation(node));
}

} // namespace ostrane::toolbox::camerasystem
