/*
 * Runs the Bullet simulation for the scene and keeps a record for each registered body, collider
 * and joint. A step first polls the components and rebuilds what changed, then pushes poses into
 * Bullet, simulates in equal parts, pulls poses back and sends trigger notices. Ray queries do the
 * same polling without simulating, so they see the current scene. Removing a component must clear
 * each raw pointer to its record, since the indexes, joints and lists share them. Bullet objects
 * lead back to their records through a user index and pointer, which the filters and callbacks
 * rely on.
 */
#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>
#include <string>

#include <btBulletDynamicsCommon.h>

#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/SceneManager.h"
#include "engine/physics/BodyRecord.h"
#include "engine/physics/BulletConvert.h"
#include "engine/physics/Collider.h"
#include "engine/physics/ColliderRecord.h"
#include "engine/physics/Joint.h"
#include "engine/physics/JointRecord.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsTags.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

namespace {

constexpr float kMaxRayLength = 1e5f;   // m: longer rays lose all float precision

// What a Bullet object stands for, as the pair rules need it.
struct Side {
    BodyRecord* body = nullptr;   // the body it moves with
    bool trigger = false;
    bool fixed = true;            // static, or moving with a kinematic body
    bool isStatic = true;         // no body at all
    int layer = 0;
};

// Reads the tag first, because it decides which record type the user pointer is cast to. An object
// with neither tag keeps the defaults: static, solid, no body, layer 0.
Side Describe(const btCollisionObject* o) {
    Side s;
    if (o->getUserIndex() == PhysicsTags::kBody) {
        auto* b = static_cast<BodyRecord*>(o->getUserPointer());
        s.body = b;
        s.fixed = b->kinematic;
        s.isStatic = false;
        s.layer = b->rb.node->layer;
    } else if (o->getUserIndex() == PhysicsTags::kCollider) {
        auto* c = static_cast<ColliderRecord*>(o->getUserPointer());
        s.body = c->owner;
        s.trigger = c->trigger;
        s.isStatic = c->owner == nullptr;
        // The static test comes first and stops the expression there, so a null owner is not
        // followed.
        s.fixed = s.isStatic || c->owner->kinematic;
        s.layer = c->collider.node->layer;
    }
    return s;
}

// An object tagged as a body is never a trigger: Resolve gives a trigger an object of its own even
// when it belongs to a body.
bool IsTrigger(const btCollisionObject* o) {
    return o->getUserIndex() == PhysicsTags::kCollider && static_cast<ColliderRecord*>(o->getUserPointer())->trigger;
}

// Pairs worth a broadphase entry. Bullet's own rule (static and kinematic
// objects never meet) would hide a kinematic trigger resting in a static
// seat, so it is replaced: fixed solids skip each other, but a trigger sees
// everything that is not static like itself.
bool PairAllowed(const Side& a, const Side& b) {
    // A body does not meet its own triggers. The null test matters because two static objects both
    // have no body, and must not count as parts of the same one.
    if (a.body && a.body == b.body) return false;
    // For two solids, at least one must be free to move: a dynamic box on static ground passes, a
    // kinematic lift against the same ground does not.
    if (!a.trigger && !b.trigger) return !(a.fixed && b.fixed);
    // A static trigger skips static solids, but a kinematic body's trigger has isStatic false and
    // so still meets a static seat.
    return !(a.isStatic && b.isStatic);
}

class PairFilter : public btOverlapFilterCallback {
public:
    // With this callback set, Bullet asks it instead of comparing groups and masks. The answer
    // decides whether a pair is stored at all, so it leaves out layers, which can change while the
    // pair exists.
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        return PairAllowed(Describe(static_cast<btCollisionObject*>(p0->m_clientObject)),
                           Describe(static_cast<btCollisionObject*>(p1->m_clientObject)));
    }
};

// Per-step checks that may change while a pair exists: layers and joints.
class Dispatcher : public btCollisionDispatcher {
public:
    using btCollisionDispatcher::btCollisionDispatcher;
    bool needsCollision(const btCollisionObject* o0, const btCollisionObject* o1) override {
        // Bullet's own refusals come first and stand; the checks below can only refuse more pairs.
        if (!btCollisionDispatcher::needsCollision(o0, o1)) return false;
        const Side a = Describe(o0), b = Describe(o1);
        if (!Physics::LayersCollide(a.layer, b.layer)) return false;
        // A trigger of a body jointed to another (without collision) stays
        // silent about that body, as the bodies' solids do.
        if ((a.trigger || b.trigger) && a.body && b.body && a.body != b.body &&
            !a.body->body->checkCollideWith(b.body->body.get()))
            return false;
        return true;
    }
};

class WakeCallback : public btBroadphaseAabbCallback {
public:
    bool process(const btBroadphaseProxy* proxy) override {
        auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
        // Upcast gives null for objects that are not rigid bodies, such as plain collision
        // objects, and these are passed over. Activation also resets the sleep timer, so a woken
        // body has to come to rest again before it can sleep.
        if (btRigidBody* rb = btRigidBody::upcast(o); rb && !rb->isStaticOrKinematicObject()) rb->activate(true);
        return true;
    }
};

// Turns a Bullet object and a child index into the collider that was touched. A collider's own
// object answers directly; a body needs the index, which is taken as a position in its solids
// list, so that list and the body's child shapes must keep the same order.
ColliderRecord* ColliderOf(const btCollisionObject* o, int childIndex) {
    if (o->getUserIndex() == PhysicsTags::kCollider) return static_cast<ColliderRecord*>(o->getUserPointer());
    if (o->getUserIndex() != PhysicsTags::kBody) return nullptr;
    auto* b = static_cast<BodyRecord*>(o->getUserPointer());
    // With a single solid the index is ignored, so a hit that reports -1 still finds its collider.
    // With two solids, -1 falls through to null.
    if (b->solids.size() == 1) return b->solids.front();
    if (childIndex >= 0 && childIndex < static_cast<int>(b->solids.size())) return b->solids[childIndex];
    return nullptr;
}

class RayCallback : public btCollisionWorld::RayResultCallback {
public:
    RayCallback(std::uint32_t mask, bool triggers) : layerMask(mask), hitTriggers(triggers) {}

    // Early filter on whole objects, before the exact ray test. A body passes unchecked because
    // its solids can be on different layers; addSingleResult tests the one that was hit.
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (o->getUserIndex() == PhysicsTags::kBody) return true;   // its children are checked one by one
        if (o->getUserIndex() != PhysicsTags::kCollider) return false;
        return Accepts(static_cast<const ColliderRecord*>(o->getUserPointer()));
    }

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        // For a compound shape Bullet puts the child index in m_triangleIndex. Without shape info,
        // -1 stands for no child.
        const int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        ColliderRecord* c = ColliderOf(r.m_collisionObject, child);
        // Returning the old fraction leaves the ray at its current length, so a refused collider
        // does not hide what lies behind it. If a trigger at 0.2 is refused, a solid at 0.5 can
        // still be hit.
        if (!c || !Accepts(c) || r.m_hitFraction >= m_closestHitFraction) return m_closestHitFraction;
        // Shortens the ray to this hit. Bullet may report objects in any order, and from here on
        // only nearer hits count.
        m_closestHitFraction = r.m_hitFraction;
        m_collisionObject = r.m_collisionObject;
        normal = normalInWorldSpace ? r.m_hitNormalLocal
                                    : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        hit = c;
        return r.m_hitFraction;
    }

    ColliderRecord* hit = nullptr;
    btVector3 normal{0, 0, 0};

    // Opens the private test to AllRayCallback, so both kinds of query accept the same colliders.
    bool needsCollisionRecord(const ColliderRecord* c) const { return Accepts(c); }

private:
    bool Accepts(const ColliderRecord* c) const {
        if (c->trigger && !hitTriggers) return false;
        const int layer = c->collider.node->layer;
        // The range is checked before the shift, as shifting a 32-bit value by a negative count or
        // by 32 and more is undefined. Layer 3 gives bit 8, so a mask of 8 or 12 accepts it and a
        // mask of 4 does not.
        return layer >= 0 && layer < 32 && (layerMask & (1u << layer)) != 0;
    }
    std::uint32_t layerMask;
    bool hitTriggers;
};

// Computes the box from the object's present transform rather than reading the one stored in the
// broadphase, so it is right just after a pose was pushed.
void AabbOf(const btCollisionObject& o, btVector3& min, btVector3& max) {
    o.getCollisionShape()->getAabb(o.getWorldTransform(), min, max);
}

} // namespace

// Member order matters: the world keeps pointers to the configuration, dispatcher, broadphase and
// solver, so it is declared after them and destroyed before them.
struct PhysicsWorld::Bullet {
    btDefaultCollisionConfiguration config;
    Dispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    PairFilter filter;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    std::vector<std::unique_ptr<btCollisionShape>> graveyard;   // shapes a body may still point at

    Bullet() {
        world.getPairCache()->setOverlapFilterCallback(&filter);
        world.setGravity(btVector3(0, 0, 0));   // set per body
    }
};

// Creates the world on first demand. Existing() is the way to look for one without creating it.
PhysicsWorld& PhysicsWorld::Get() {
    if (!instance) instance = new PhysicsWorld();
    return *instance;
}

void PhysicsWorld::Destroy() {
    delete instance;
    instance = nullptr;
}

PhysicsWorld::PhysicsWorld() : bt(std::make_unique<Bullet>()) {}

PhysicsWorld::~PhysicsWorld() {
    // Everything leaves Bullet while the world is still alive, constraints first because they
    // refer to bodies. Shapes are freed last, after the objects that use them.
    for (auto& j : joints) j->Remove(bt->world);
    for (auto& b : bodies) b->RemoveFromWorld(bt->world);
    for (auto& c : colliders) c->RemoveStandalone(bt->world);
    joints.clear();
    bodies.clear();
    colliders.clear();
    bt->graveyard.clear();
}

btDiscreteDynamicsWorld& PhysicsWorld::World() { return bt->world; }

// --- Components ------------------------------------------------------------

void PhysicsWorld::Add(Rigidbody& rb) {
    // A second registration of the same component is ignored, so each Rigidbody has at most one
    // record.
    if (bodyIndex.count(&rb)) return;
    bodies.push_back(std::make_unique<BodyRecord>(rb));
    // The raw pointer stays valid when the vector grows, because the record itself lives on the
    // heap and only its owner moves.
    bodyIndex[&rb] = bodies.back().get();
    structureDirty = true;
}

void PhysicsWorld::Remove(Rigidbody& rb) {
    auto it = bodyIndex.find(&rb);
    if (it == bodyIndex.end()) return;
    BodyRecord* rec = it->second;
    // Constraints that use this body must leave Bullet before the body does. The joint records
    // stay, marked dirty, so that UpdateJoints can decide on them again.
    for (auto& j : joints) {
        if (j->a != rec && j->b != rec) continue;
        j->Remove(bt->world);
        if (j->b == rec) {
            j->b = nullptr;
            // Without this mark the joint would look like one with no connected body and would be
            // tied to the world. It now waits until a new body is found.
            j->lost = true;
            j->resolved = nullptr;
            if (j->joint.connectedBody == &rb) j->joint.connectedBody = nullptr;
            // Records the cleared pointer as already seen, so clearing it does not count as a new
            // choice of body in UpdateJoints.
            j->resolvedDirect = j->joint.connectedBody;
        }
        if (j->a == rec) j->a = nullptr;
        j->dirty = true;
    }
    for (auto& c : colliders) {
        if (c->owner != rec) continue;
        c->owner = nullptr;   // rebuilt (as static, or under another body) in the next step
        if (c->mode == ColliderRecord::Mode::Child) c->mode = ColliderRecord::Mode::None;
    }
    rec->RemoveFromWorld(bt->world);
    bodyIndex.erase(it);
    // The map is searched by record, not by node, and cleaned at once, since it is not rebuilt
    // until the next Resolve and would hold a freed pointer until then.
    for (auto m = bodyByNode.begin(); m != bodyByNode.end();)
        m = m->second == rec ? bodyByNode.erase(m) : std::next(m);
    writeOrder.erase(std::remove(writeOrder.begin(), writeOrder.end(), rec), writeOrder.end());
    bodies.erase(std::remove_if(bodies.begin(), bodies.end(), [rec](auto& p) { return p.get() == rec; }), bodies.end());
    structureDirty = true;
}

void PhysicsWorld::Add(Collider& c) {
    if (colliderIndex.count(&c)) return;
    colliders.push_back(std::make_unique<ColliderRecord>(c));
    colliders.back()->order = nextOrder++;
    colliderIndex[&c] = colliders.back().get();
    structureDirty = true;
}

void PhysicsWorld::Remove(Collider& c) {
    auto it = colliderIndex.find(&c);
    if (it == colliderIndex.end()) return;
    ColliderRecord* rec = it->second;
    // The box has to be measured before the object goes. Bodies that rested on a removed solid are
    // woken so that they can fall; a trigger held nothing up, so it wakes nobody.
    if (rec->object) {
        btVector3 min, max;
        AabbOf(*rec->object, min, max);
        rec->RemoveStandalone(bt->world);
        if (!rec->trigger) WakeInBox(BulletConvert::ToGlm(min), BulletConvert::ToGlm(max));
    }
    if (rec->owner) {
        auto& s = rec->owner->solids;
        // A trigger can have an owner without being in its solids list, and removing it then costs
        // no rebuild.
        if (std::find(s.begin(), s.end(), rec) != s.end()) {
            s.erase(std::remove(s.begin(), s.end(), rec), s.end());
            rec->owner->rebuild = true;
        }
    }
    // The owning body may still point at this shape until it is rebuilt, so the shape is kept
    // alive until the end of the next Resolve.
    if (rec->shape) bt->graveyard.push_back(std::move(rec->shape));
    // Stored pairs hold raw collider pointers. Dropping them also means that a removed collider
    // causes no exit notice.
    DropPairsOf(&c);
    colliderIndex.erase(it);
    standalone.erase(std::remove(standalone.begin(), standalone.end(), rec), standalone.end());
    colliders.erase(std::remove_if(colliders.begin(), colliders.end(), [rec](auto& p) { return p.get() == rec; }),
                    colliders.end());
    structureDirty = true;
}

void PhysicsWorld::Add(Joint& j) {
    for (auto& r : joints)
        if (&r->joint == &j) return;
    joints.push_back(std::make_unique<JointRecord>(j));
    jointsDirty = true;
}

void PhysicsWorld::Remove(Joint& j) {
    auto it = std::find_if(joints.begin(), joints.end(), [&j](auto& r) { return &r->joint == &j; });
    if (it == joints.end()) return;
    (*it)->Remove(bt->world);
    joints.erase(it);
}

BodyRecord* PhysicsWorld::Find(const Rigidbody& rb) const {
    auto it = bodyIndex.find(&rb);
    return it == bodyIndex.end() ? nullptr : it->second;
}

ColliderRecord* PhysicsWorld::Find(const Collider& c) const {
    auto it = colliderIndex.find(&c);
    return it == colliderIndex.end() ? nullptr : it->second;
}

BodyRecord* PhysicsWorld::OwnerOf(const Node* node) const {
    // The search begins at the node itself, so a collider beside a Rigidbody belongs to that one,
    // and otherwise to the nearest ancestor with an active body. The map must be filled first, as
    // Resolve does.
    for (const Node* n = node; n; n = n->Parent())
        if (auto it = bodyByNode.find(n); it != bodyByNode.end()) return it->second;
    return nullptr;
}

void PhysicsWorld::DropPairsOf(const Collider* c) {
    auto gone = [c](const TriggerPair& p) { return p.a == c || p.b == c; };
    previousPairs.erase(std::remove_if(previousPairs.begin(), previousPairs.end(), gone), previousPairs.end());
    currentPairs.erase(std::remove_if(currentPairs.begin(), currentPairs.end(), gone), currentPairs.end());
}

void PhysicsWorld::WakeInBox(const glm::vec3& min, const glm::vec3& max) {
    // The test runs on the bounds stored in the broadphase, so it can also wake bodies that are
    // near the box without touching it.
    WakeCallback wake;
    bt->broadphase.aabbTest(BulletConvert::ToBt(min), BulletConvert::ToBt(max), wake);
}

// --- Keeping Bullet in step with the scene ------------------------------------

void PhysicsWorld::Prepare(float dt) {
    // Queries pass 0 and so keep the last real step length, which Resolve and ApplySettings still
    // need.
    if (dt > 0.0f) lastDt = dt;
    for (auto& b : bodies) {
        const bool act = !b->rb.destroyed && b->rb.node && b->rb.node->ActiveInHierarchy();
        if (act != b->active) structureDirty = true;
    }
    // Colliders are polled only while nothing else has asked for a rebuild, and the first change
    // ends the search, as Resolve looks at them all anyway.
    if (!structureDirty)
        for (auto& c : colliders)
            if (c->Changed()) {
                structureDirty = true;
                break;
            }
    if (structureDirty) Resolve(lastDt);
    for (BodyRecord* b : writeOrder) b->ApplySettings(bt->world, lastDt);
    UpdateJoints();
    for (BodyRecord* b : writeOrder) b->PushPose(bt->world);
    for (ColliderRecord* c : standalone) {
        // Moving a trigger pushes nothing, so its pose is passed on without waking anyone.
        if (c->trigger || !c->object) {
            c->PushPose(bt->world);
            continue;
        }
        btVector3 min0, max0, min1, max1;
        AabbOf(*c->object, min0, max0);
        if (!c->PushPose(bt->world)) continue;
        AabbOf(*c->object, min1, max1);
        // Joins the boxes before and after the move, so that bodies left without support and
        // bodies now in the way both wake. A solid going from x 0..1 to 3..4 wakes the range 0..4,
        // including the gap between.
        min0.setMin(min1);
        max0.setMax(max1);
        WakeInBox(BulletConvert::ToGlm(min0), BulletConvert::ToGlm(max0));
    }
}

void PhysicsWorld::Resolve(float dt) {
    // Cleared at the start. Joints are marked too, since the bodies they found earlier may have
    // changed.
    structureDirty = false;
    jointsDirty = true;
    // The map is complete before the first collider is handled, because OwnerOf reads it.
    bodyByNode.clear();
    for (auto& b : bodies) {
        b->active = !b->rb.destroyed && b->rb.node && b->rb.node->ActiveInHierarchy();
        if (b->active) bodyByNode[b->rb.node] = b.get();
    }

    using Mode = ColliderRecord::Mode;
    for (auto& cp : colliders) {
        ColliderRecord& c = *cp;
        const bool act = c.collider.IsActiveAndEnabled();
        BodyRecord* owner = act ? OwnerOf(c.collider.node) : nullptr;
        const bool trig = c.collider.isTrigger;
        // An inactive collider gets no place in Bullet. A trigger, or a solid without a body, gets
        // its own object; a solid with a body becomes part of that body's shape.
        const Mode mode = !act ? Mode::None : (trig || !owner) ? Mode::Standalone : Mode::Child;
        const bool paramsChanged = !c.shape || c.CurrentParams() != c.params;
        // Nothing relevant changed, so the Bullet object and its contacts are left alone.
        if (!paramsChanged && mode == c.mode && owner == c.owner && trig == c.trigger && act == c.active) continue;

        // The old owner must lose this solid and, further down, the new owner must gain it, so a
        // move between bodies marks both.
        if (c.mode == Mode::Child && c.owner) c.owner->rebuild = true;
        if (c.object) {
            btVector3 min, max;
            AabbOf(*c.object, min, max);
            c.RemoveStandalone(bt->world);
            if (!c.trigger) WakeInBox(BulletConvert::ToGlm(min), BulletConvert::ToGlm(max));
        }
        if (paramsChanged) {
            std::unique_ptr<btCollisionShape> old;
            c.BuildShape(old);
            // A replaced shape may still be part of a body that has not been rebuilt yet, so it is
            // set aside instead of freed.
            if (old) bt->graveyard.push_back(std::move(old));
        }
        c.mode = mode;
        c.owner = owner;
        c.trigger = trig;
        c.active = act;
        c.childIndex = -1;
        if (mode == Mode::Child) owner->rebuild = true;
        if (mode == Mode::Standalone) {
            c.AddStandalone(bt->world);
            if (!trig) {
                btVector3 min, max;
                AabbOf(*c.object, min, max);
                WakeInBox(BulletConvert::ToGlm(min), BulletConvert::ToGlm(max));
            }
        }
    }
    standalone.clear();
    for (auto& c : colliders)
        if (c->mode == Mode::Standalone) standalone.push_back(c.get());

    std::vector<ColliderRecord*> solids;
    for (auto& b : bodies) {
        solids.clear();
        for (auto& c : colliders)
            if (c->mode == Mode::Child && c->owner == b.get()) solids.push_back(c.get());
        // Comparing the lists in order also catches solids that were swapped, which would upset
        // the child indexes used by ColliderOf.
        if (solids != b->solids) {
            b->solids = solids;
            b->rebuild = true;
        }
        // A body that was switched on or off since the last pass has to enter or leave the world.
        if (b->active != b->inWorld) b->rebuild = true;
    }
    for (auto& j : joints)
        if ((j->a && j->a->rebuild) || (j->b && j->b->rebuild)) {
            // Done before any body is built, so that no constraint is attached to a body while it
            // is being replaced.
            j->Remove(bt->world);
            j->dirty = true;
        }
    writeOrder.clear();
    for (auto& b : bodies) {
        if (b->rebuild) b->Build(bt->world, dt);
        if (b->active) writeOrder.push_back(b.get());
    }
    // Smaller depth comes first, and bodies of equal depth keep their registration order.
    std::stable_sort(writeOrder.begin(), writeOrder.end(),
                     [](const BodyRecord* x, const BodyRecord* y) { return x->depth < y->depth; });
    // Safe to free only now, after the marked bodies have been built again without the old shapes.
    bt->graveyard.clear();
}

void PhysicsWorld::UpdateJoints() {
    for (auto& jp : joints) {
        JointRecord& j = *jp;
        Joint& joint = j.joint;
        // The connected body is looked up again only when the structure changed or one of the two
        // joint fields differs from what was last seen.
        if (jointsDirty || joint.connectedNode != j.resolvedFrom || joint.connectedBody != j.resolvedDirect) {
            Rigidbody* rb = joint.ConnectedRigidbody();
            j.resolvedFrom = joint.connectedNode;
            j.resolvedDirect = joint.connectedBody;
            // A lost joint ignores a null result and goes on waiting. Any real body ends that
            // state and has the joint set up afresh.
            if (rb != j.resolved && !(j.lost && rb == nullptr)) {
                j.lost = false;
                j.resolved = rb;
                j.configured = false;
                j.dirty = true;
            }
        }
        const bool act = joint.IsActiveAndEnabled();
        BodyRecord* own = nullptr;
        BodyRecord* other = nullptr;
        bool ready = act && !j.lost;
        if (ready) {
            auto it = bodyByNode.find(joint.node);
            own = it != bodyByNode.end() && it->second->inWorld ? it->second : nullptr;
            // Three cases: a resolved body must exist and be in the world; a connected node
            // without a body makes the joint wait; with neither, other stays null and the joint is
            // built against the world.
            if (j.resolved) {
                other = Find(*j.resolved);
                if (!other || !other->inWorld) ready = false;
            } else if (joint.connectedNode) {
                ready = false;
                if (!j.warned)
                    Log::Warning("Joint on '" + joint.node->name + "': connected node '" + joint.connectedNode->name +
                                 "' has no Rigidbody; the joint waits for one");
                // The warning flag keeps a waiting joint from logging again on every step and
                // query.
                j.warned = true;
            }
            if (!own) ready = false;
            if (own && own == other) {
                ready = false;
                if (!j.warned)
                    Log::Warning("Joint on '" + joint.node->name + "' is connected to its own body; it does nothing");
                j.warned = true;
            }
        }
        if (!ready) own = other = nullptr;
        if (act != j.active) j.dirty = true;
        j.active = act;
        // Skips a joint whose bodies and settings are unchanged. Settings are compared only when
        // there is a body of its own, because without one nothing would be built.
        if (!j.dirty && own == j.a && other == j.b && (!own || j.CurrentParams() == j.params)) continue;
        if (own) {
            j.Build(bt->world, own, other);
        } else {
            j.Remove(bt->world);
            j.a = j.b = nullptr;
            j.dirty = false;
        }
    }
    jointsDirty = false;
}

// --- Stepping -----------------------------------------------------------------

void PhysicsWorld::Step(float dt) {
    // Written as a negation so that NaN is turned away along with zero and negative times.
    if (!(dt > 0.0f)) return;
    // Handlers of the notices may destroy things; outside a frame that would
    // free them under our feet, so destruction waits until the step is done.
    const bool ownFrame = !SceneManager::InFrame();
    // The flag is raised only if no frame is running, and only then lowered again below. Inside a
    // running frame, flushing and pending loads are not done here.
    if (ownFrame) SceneManager::SetInFrame(true);

    Prepare(dt);
    bt->world.getSolverInfo().m_numIterations = std::max(1, Physics::solverIterations);
    const int parts = std::clamp(Physics::substeps, 1, 16);
    // With dt 0.02 and 4 substeps, h is 0.005 and the loop passes the fractions 0.25, 0.5, 0.75
    // and 1 to Substep.
    const float h = dt / static_cast<float>(parts);
    for (BodyRecord* b : writeOrder) b->BeginSubsteps();
    for (int k = 1; k <= parts; ++k) {
        for (BodyRecord* b : writeOrder) {
            b->Substep(static_cast<float>(k) / static_cast<float>(parts));
            // Forces go in again for each part, because Bullet clears its own totals at the end of
            // stepSimulation. The record's forces are cleared only after the last part.
            b->ApplyForces(h);
        }
        // One Bullet step of exactly h each (no internal accumulator).
        bt->world.stepSimulation(h, 0, h);
    }
    for (BodyRecord* b : writeOrder) {
        b->ClearForces();
        b->PullPose();
    }
    // Runs once after all parts, so an overlap that began and ended between two parts is not
    // noticed.
    CollectTriggerPairs();
    SendTriggerNotices();

    if (ownFrame) {
        // Destroyed objects are freed while the frame flag is still up; a pending scene load comes
        // last, when the frame is over.
        SceneManager::FlushDestroyed();
        SceneManager::SetInFrame(false);
        SceneManager::ApplyPendingLoad();
    }
}

void PhysicsWorld::CollectTriggerPairs() {
    currentPairs.clear();
    Dispatcher& d = bt->dispatcher;
    const int count = d.getNumManifolds();
    for (int i = 0; i < count; ++i) {
        btPersistentManifold* m = d.getManifoldByIndexInternal(i);
        const int points = m->getNumContacts();
        if (points == 0) continue;
        const btCollisionObject* o0 = m->getBody0();
        const btCollisionObject* o1 = m->getBody1();
        if (!IsTrigger(o0) && !IsTrigger(o1)) continue;
        // A manifold the dispatcher no longer updates keeps its old points.
        if (!d.needsCollision(o0, o1)) continue;
        for (int k = 0; k < points; ++k) {
            const btManifoldPoint& pt = m->getContactPoint(k);
            // Bullet also keeps points for shapes that are close but apart. A distance of 0 or
            // less means touching or overlapping.
            if (pt.getDistance() > 0.0f) continue;
            ColliderRecord* c0 = ColliderOf(o0, pt.m_index0);
            ColliderRecord* c1 = ColliderOf(o1, pt.m_index1);
            if (!c0 || !c1 || c0 == c1) continue;
            // Puts the lower address first, so the same two colliders give the same pair whichever
            // way Bullet lists them.
            if (&c1->collider < &c0->collider) std::swap(c0, c1);
            auto bodyNode = [](const ColliderRecord* c) -> Node* {
                // Null when the body sits on the collider's own node, so that node is not told
                // twice.
                return c->owner && c->owner->rb.node != c->collider.node ? c->owner->rb.node : nullptr;
            };
            currentPairs.push_back({&c0->collider, &c1->collider, bodyNode(c0), bodyNode(c1)});
        }
    }
    // Sorting brings repeated pairs from several contact points together for unique, and the
    // binary searches in SendTriggerNotices need the order too.
    std::sort(currentPairs.begin(), currentPairs.end());
    currentPairs.erase(std::unique(currentPairs.begin(), currentPairs.end()), currentPairs.end());
}

void PhysicsWorld::SendTriggerNotices() {
    enum class Notice { Enter, Stay, Exit };
    // Handlers can remove colliders, which edits the member lists, so the loops run over local
    // copies.
    const std::vector<TriggerPair> now = currentPairs;
    const std::vector<TriggerPair> before = previousPairs;
    // Stored before any handler runs, so a collider removed by one is dropped from this list as
    // well.
    previousPairs = currentPairs;

    std::vector<Component*> receivers;
    auto deliver = [&](Notice kind, Collider* self, Node* bodyNode, Collider* other) {
        for (Node* n : {self->node, bodyNode}) {
            if (!n) continue;
            receivers.clear();
            // The list is gathered before any call, because a handler may add components to the
            // node while it is being notified.
            for (auto& c : n->Components()) receivers.push_back(c.get());
            for (Component* c : receivers) {
                if (c->destroyed) continue;
                if (kind == Notice::Enter) c->OnTriggerEnter(other);
                else if (kind == Notice::Stay) c->OnTriggerStay(other);
                else c->OnTriggerExit(other);
            }
        }
    };
    auto notify = [&](Notice kind, const TriggerPair& p) {
        // A handler may have removed one of the two (Physics::Reset, say).
        if (instance != this || !colliderIndex.count(p.a) || !colliderIndex.count(p.b)) return;
        deliver(kind, p.a, p.aBody, p.b);
        if (!colliderIndex.count(p.a) || !colliderIndex.count(p.b)) return;
        deliver(kind, p.b, p.bBody, p.a);
    };
    for (const TriggerPair& p : now) {
        // A new pair gets Enter and Stay in the same step. One that touches in two steps and parts
        // in the third gets Enter and Stay, then Stay, then Exit.
        if (!std::binary_search(before.begin(), before.end(), p)) notify(Notice::Enter, p);
        notify(Notice::Stay, p);
    }
    // A collider that was merely disabled is still registered, so its pairs end here with Exit.
    for (const TriggerPair& p : before)
        if (!std::binary_search(now.begin(), now.end(), p)) notify(Notice::Exit, p);
}

// --- Queries ----------------------------------------------------------------------

// Every accepted collider along the ray, in the order Bullet reports them.
class AllRayCallback : public btCollisionWorld::RayResultCallback {
public:
    AllRayCallback(std::uint32_t mask, bool triggers) : filter(mask, triggers) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override { return filter.needsCollision(proxy); }

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        const int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        ColliderRecord* c = ColliderOf(r.m_collisionObject, child);
        // The fraction is never lowered in this class, so Bullet keeps testing the full length,
        // and hits can arrive out of distance order.
        if (!c || !filter.needsCollisionRecord(c)) return m_closestHitFraction;
        const btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                               : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        hits.push_back({c, r.m_hitFraction, n});
        m_collisionObject = r.m_collisionObject;
        return m_closestHitFraction;   // keep looking along the whole ray
    }

    struct Found {
        ColliderRecord* record;
        btScalar fraction;
        btVector3 normal;
    };
    std::vector<Found> hits;

private:
    RayCallback filter;
};


bool PhysicsWorld::Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                           std::uint32_t layerMask, RaycastHit* hit, bool hitTriggers) {
    const float len = glm::length(direction);
    // Refuses a direction too short to normalise, a NaN or infinite one, and a distance that is
    // not positive. An infinite distance passes and is cut to the limit below.
    if (!(len > 1e-12f) || !(maxDistance > 0.0f) || !std::isfinite(len)) return false;
    Prepare(0.0f);
    const float dist = std::min(maxDistance, kMaxRayLength);
    const btVector3 from = BulletConvert::ToBt(origin);
    // The direction is normalised first, so its length has no effect: (0, 0, 2) with distance 10
    // ends 10 m away.
    const btVector3 to = BulletConvert::ToBt(origin + direction / len * dist);
    RayCallback cb(layerMask, hitTriggers);
    bt->world.rayTest(from, to, cb);
    if (!cb.hit) return false;
    if (hit) {
        // The fraction runs from 0 at the origin to 1 at the end: 0.25 of a 10 m ray gives a point
        // and a distance of 2.5 m.
        hit->point = BulletConvert::ToGlm(from.lerp(to, cb.m_closestHitFraction));
        const float nl = cb.normal.length();
        // A normal of zero length is passed on as zero, which avoids dividing by it.
        hit->normal = nl > 0.0f ? BulletConvert::ToGlm(cb.normal / nl) : glm::vec3(0.0f);
        hit->distance = cb.m_closestHitFraction * dist;
        hit->collider = &cb.hit->collider;
        // Null for a static collider. A child's or trigger's owner is reported even if it sits on
        // another node.
        hit->rigidbody = cb.hit->owner ? &cb.hit->owner->rb : nullptr;
    }
    return true;
}

std::vector<RaycastHit> PhysicsWorld::RaycastAll(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                                                 std::uint32_t layerMask, bool hitTriggers) {
    std::vector<RaycastHit> out;
    const float len = glm::length(direction);
    if (!(len > 1e-12f) || !(maxDistance > 0.0f) || !std::isfinite(len)) return out;
    Prepare(0.0f);
    const float dist = std::min(maxDistance, kMaxRayLength);
    const btVector3 from = BulletConvert::ToBt(origin);
    const btVector3 to = BulletConvert::ToBt(origin + direction / len * dist);
    AllRayCallback cb(layerMask, hitTriggers);
    bt->world.rayTest(from, to, cb);
    // Results keep the order of the callback, so callers that want the nearest first must sort by
    // distance.
    for (const auto& f : cb.hits) {
        RaycastHit h;
        h.point = BulletConvert::ToGlm(from.lerp(to, f.fraction));
        const float nl = f.normal.length();
        h.normal = nl > 0.0f ? BulletConvert::ToGlm(f.normal / nl) : glm::vec3(0.0f);
        h.distance = f.fraction * dist;
        h.collider = &f.record->collider;
        h.rigidbody = f.record->owner ? &f.record->owner->rb : nullptr;
        out.push_back(h);
    }
    return out;
}

} // namespace engine
