#pragma once
// FixedJoint: holds the body rigidly to the connected body (or the world)
// in the relative pose they had when the joint was built.
#include "engine/physics/Joint.h"

namespace engine {

class FixedJoint : public Joint {};

} // namespace engine
