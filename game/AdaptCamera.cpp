/*
 * Interpolates between two positions once at start: a ratio of 0.25 gives a point a quarter of the
 * way from final to orig.
 */
#include "game/AdaptCamera.h"

#include <algorithm>

#include "engine/core/Node.h"
#include "profile/ProfileManager.h"

glm::vec3 AdaptCamera::PositionFor(float ratio) const {
    return final + (orig - final) * std::clamp(ratio, 0.0f, 1.0f);
}

void AdaptCamera::Start() { node->SetPosition(PositionFor(ProfileManager::ratio)); }
