/*
 * Static front of the physics world: queries and stepping are forwarded to PhysicsWorld, while the
 * world settings and the layer matrix are kept here. Each matrix row is a bit mask of the layers
 * that one layer collides with.
 */
#include "engine/physics/Physics.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/core/Loop.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

namespace {
bool ValidLayer(int layer) { return layer >= 0 && layer < Layers::kCount; }
} // namespace

void Physics::IgnoreLayerCollision(int a, int b, bool ignore) {
    // Checked first because the layers index the matrix and serve as shift counts.
    if (!ValidLayer(a) || !ValidLayer(b)) {
        Log::Warning("Physics::IgnoreLayerCollision: layers must be 0..31, got " + std::to_string(a) + " and " +
                     std::to_string(b));
        return;
    }
    if (ignore) {
        // Both rows change so the matrix stays symmetric: for layers 3 and 5, bit 5 of row 3 and
        // bit 3 of row 5 are cleared.
        collisionMatrix[a] &= ~(1u << b);
        collisionMatrix[b] &= ~(1u << a);
    } else {
        collisionMatrix[a] |= 1u << b;
        collisionMatrix[b] |= 1u << a;
    }
}

bool Physics::GetIgnoreLayerCollision(int a, int b) {
    // Invalid layers count as not ignored, so LayersCollide returns true for them.
    if (!ValidLayer(a) || !ValidLayer(b)) return false;
    return (collisionMatrix[a] & (1u << b)) == 0;
}

bool Physics::Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance, std::uint32_t layerMask,
                      RaycastHit* hit, bool hitTriggers) {
    return PhysicsWorld::Get().Raycast(origin, direction, maxDistance, layerMask, hit, hitTriggers);
}

std::vector<RaycastHit> Physics::RaycastAll(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                                            std::uint32_t layerMask, bool hitTriggers) {
    return PhysicsWorld::Get().RaycastAll(origin, direction, maxDistance, layerMask, hitTriggers);
}

void Physics::Simulate(float dt) { PhysicsWorld::Get().Step(dt); }

// Runs the preparation with zero time and does not call Step.
void Physics::SyncTransforms() { PhysicsWorld::Get().Prepare(0.0f); }

Physics& Physics::Service() {
    static Physics service;
    return service;
}

void Physics::Install() { Loop::AddService(&Service()); }

void Physics::Reset() {
    // Besides dropping the world, this restores the default settings and lets all layers collide
    // again.
    PhysicsWorld::Destroy();
    gravity = glm::vec3(0.0f, -9.81f, 0.0f);
    solverIterations = 10;
    substeps = 2;
    collisionMatrix.fill(0xFFFFFFFFu);
}

} // namespace engine
