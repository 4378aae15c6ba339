#pragma once
// ---------------------------------------------------------------------------
// PhysicsWorld: the one Bullet world behind Physics and the physics
// components, with the records that mirror the components. Components
// register in Awake and leave in OnDestroy; everything else is found by
// polling at the start of each step (and before each query), which keeps
// run-time changes of fields, activity and hierarchy cheap to support.
// Internal to engine/physics.
// ---------------------------------------------------------------------------
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>

#include "engine/physics/RaycastHit.h"

class btDiscreteDynamicsWorld;

namespace engine {

class Rigidbody;
class Collider;
class Joint;
class Node;
class BodyRecord;
class ColliderRecord;
class JointRecord;

class PhysicsWorld {
public:
    static PhysicsWorld& Get();          // created on first use
    static PhysicsWorld* Existing() { return instance; }
    static void Destroy();

    PhysicsWorld();
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // --- Components ----------------------------------------------------------
    void Add(Rigidbody& rb);
    void Remove(Rigidbody& rb);
    void Add(Collider& c);
    void Remove(Collider& c);
    void Add(Joint& j);
    void Remove(Joint& j);
    BodyRecord* Find(const Rigidbody& rb) const;
    ColliderRecord* Find(const Collider& c) const;

    // --- Stepping and queries -------------------------------------------------
    void Step(float dt);
    bool Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance, std::uint32_t layerMask,
                 RaycastHit* hit, bool hitTriggers);
    std::vector<RaycastHit> RaycastAll(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                                       std::uint32_t layerMask, bool hitTriggers);
    // Brings Bullet up to date with the scene without stepping.
    void Prepare(float dt);
    btDiscreteDynamicsWorld& World();

    // Bodies and constraints held now, active or not (leak checks).
    std::size_t BodyCount() const { return bodies.size(); }

    // Wakes the simulated bodies whose bounds touch the box (world space).
    void WakeInBox(const glm::vec3& min, const glm::vec3& max);

private:
    struct Bullet;
    struct TriggerPair {
        Collider* a;
        Collider* b;
        Node* aBody;   // node of a's body, when not a's own node
        Node* bBody;
        bool operator<(const TriggerPair& o) const { return a != o.a ? a < o.a : b < o.b; }
        bool operator==(const TriggerPair& o) const { return a == o.a && b == o.b; }
    };

    void Resolve(float dt);
    void UpdateJoints();
    void CollectTriggerPairs();
    void SendTriggerNotices();
    BodyRecord* OwnerOf(const Node* node) const;
    void DropPairsOf(const Collider* c);

    std::unique_ptr<Bullet> bt;
    std::vector<std::unique_ptr<BodyRecord>> bodies;
    std::vector<std::unique_ptr<ColliderRecord>> colliders;
    std::vector<std::unique_ptr<JointRecord>> joints;
    std::unordered_map<const Rigidbody*, BodyRecord*> bodyIndex;
    std::unordered_map<const Collider*, ColliderRecord*> colliderIndex;
    std::unordered_map<const Node*, BodyRecord*> bodyByNode;   // active bodies, by their node
    std::vector<BodyRecord*> writeOrder;                        // active bodies, parents first
    std::vector<ColliderRecord*> standalone;                    // colliders with objects of their own
    std::vector<TriggerPair> previousPairs, currentPairs;
    bool structureDirty = true;
    bool jointsDirty = true;
    int nextOrder = 0;
    float lastDt = 0.02f;

    static inline PhysicsWorld* instance = nullptr;
};

} // namespace engine
