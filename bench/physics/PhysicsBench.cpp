// One physics step of the 15-part ragdoll, through the engine's physics
// layer and in raw Bullet set up the same way (shapes, masses, joints,
// damping, solver passes, two substeps). The ratio of the two "per step"
// figures is what the layer costs; the aim is at most 1.2.
//
// Two episodes of 2 s each, so the bodies are awake throughout; building the
// scene is not timed:
// - Drop: the ragdoll falls onto a floor, lands and tumbles. Contacts make
//   the two runs drift apart after the impact, so this pair is noisier.
// - Pulse: the pelvis is held (kinematic) and every other part is pushed
//   forward and up by the crash's half-sine force while being woken every
//   step, as the game does. No contacts: both runs do the same work.
// BM_RagdollLayerCostRatio runs both sides of an episode in each iteration
// and reports engine_over_raw directly; prefer it on a busy machine.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include <btBulletDynamicsCommon.h>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Layers.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "tests/engine/physics/EngineRagdoll.h"

namespace {

constexpr int kEpisodeSteps = 100;
constexpr float kDt = 0.02f;
const glm::vec3 kDropFrom{0.0f, 1.0f, 0.0f};

void Report(benchmark::State& state) {
    state.SetItemsProcessed(state.iterations() * kEpisodeSteps);
    state.counters["per_step"] =
        benchmark::Counter(kEpisodeSteps, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// --- Through the engine -------------------------------------------------------

// The crash's push at a step of the pulse: (0, 40, 80) N at the peak.
glm::vec3 Pulse(int step) {
    const float t = static_cast<float>(step) * kDt;
    return t < 0.3f ? glm::vec3(0, 40, 80) * std::sin(3.14159265f * t / 0.3f) : glm::vec3(0.0f);
}

physics_test::EngineRagdoll BuildEngineScene(bool pulse) {
    engine::SceneManager::SetActive(std::make_unique<engine::Scene>("Bench"));
    if (!pulse) {
        engine::Node* floor = engine::SceneManager::Active().CreateRoot("Floor");
        floor->localPosition = {0.0f, -0.5f, 0.0f};
        floor->AddComponent<engine::BoxCollider>()->size = {40.0f, 1.0f, 40.0f};
    }
    auto r = physics_test::EngineRagdoll::Build(engine::SceneManager::Active(), kDropFrom);
    r.bodies[0]->isKinematic = pulse;
    return r;
}

void RunEngine(benchmark::State& state, bool pulse) {
    for (auto _ : state) {
        state.PauseTiming();
        physics_test::EngineRagdoll r = BuildEngineScene(pulse);
        engine::Physics::Simulate(kDt);   // builds the Bullet side
        state.ResumeTiming();
        for (int i = 0; i < kEpisodeSteps; ++i) {
            if (pulse)
                for (engine::Rigidbody* rb : r.bodies) {
                    rb->WakeUp();
                    rb->AddForce(Pulse(i));
                }
            engine::Physics::Simulate(kDt);
        }
        state.PauseTiming();
        engine::SceneManager::Reset();
        engine::Physics::Reset();
        state.ResumeTiming();
    }
    Report(state);
}

void BM_RagdollDropEngine(benchmark::State& state) { RunEngine(state, false); }
void BM_RagdollPulseEngine(benchmark::State& state) { RunEngine(state, true); }

// --- Raw Bullet ---------------------------------------------------------------------

btVector3 Bt(const glm::vec3& v) { return {v.x, v.y, v.z}; }

// The joint frame axes as the engine derives them from axis and swing axis.
btMatrix3x3 JointBasis(const physics_test::RagdollPart& p) {
    auto perpendicular = [](const glm::vec3& n) {
        const glm::vec3 t = std::abs(n.x) < 0.9f ? glm::vec3(1, 0, 0) : glm::vec3(0, 1, 0);
        return glm::normalize(glm::cross(t, n));
    };
    glm::vec3 x, y, z;
    if (p.link == physics_test::RagdollPart::Link::Hinge) {
        z = glm::normalize(p.axis);
        x = perpendicular(z);
    } else {
        x = glm::normalize(p.axis);
        z = glm::normalize(p.swingAxis - glm::dot(p.swingAxis, x) * x);
    }
    y = glm::cross(z, x);
    return btMatrix3x3(x.x, y.x, z.x, x.y, y.y, z.y, x.z, y.z, z.z);
}

float Damping(float drag) { return drag > 0 ? 1.0f - std::pow(1.0f + drag * kDt, -1.0f / kDt) : 0.0f; }

struct RawRagdoll {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    btBoxShape floorShape{btVector3(20.0f, 0.5f, 20.0f)};
    btCollisionObject floor;
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    std::vector<std::unique_ptr<btTypedConstraint>> joints;

    explicit RawRagdoll(bool pulse) {
        using physics_test::RagdollPart;
        world.setGravity(btVector3(0.0f, -9.81f, 0.0f));
        world.getSolverInfo().m_numIterations = 10;
        floor.setCollisionShape(&floorShape);
        floor.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0.0f, -0.5f, 0.0f)));
        if (!pulse) world.addCollisionObject(&floor);

        const auto& parts = physics_test::RagdollParts();
        std::vector<glm::vec3> origin(parts.size());
        for (std::size_t i = 0; i < parts.size(); ++i) {
            const RagdollPart& p = parts[i];
            origin[i] = (p.parent < 0 ? kDropFrom : origin[p.parent]) + p.offset;
            std::unique_ptr<btCollisionShape> shape;
            if (p.shape == RagdollPart::Shape::Capsule) {
                const float r = p.size.x, h = std::max(p.size.y - 2.0f * r, 0.0f);
                const int axis = static_cast<int>(p.size.z);
                if (axis == 0) shape = std::make_unique<btCapsuleShapeX>(r, h);
                else if (axis == 1) shape = std::make_unique<btCapsuleShape>(r, h);
                else shape = std::make_unique<btCapsuleShapeZ>(r, h);
            } else {
                const glm::vec3 half = p.size * 0.5f;
                auto box = std::make_unique<btBoxShape>(Bt(half));
                box->setMargin(std::min(0.04f, 0.5f * std::min(half.x, std::min(half.y, half.z))));
                shape = std::move(box);
            }
            const bool held = pulse && i == 0;
            btVector3 inertia(0, 0, 0);
            if (!held) shape->calculateLocalInertia(p.mass, inertia);
            btRigidBody::btRigidBodyConstructionInfo info(held ? 0.0f : p.mass, nullptr, shape.get(), inertia);
            info.m_startWorldTransform.setOrigin(Bt(origin[i] + p.center));
            info.m_linearSleepingThreshold = 0.1f;
            info.m_angularSleepingThreshold = 0.1f;
            info.m_linearDamping = Damping(0.0f);
            info.m_angularDamping = Damping(0.05f);
            auto body = std::make_unique<btRigidBody>(info);
            if (held) body->setCollisionFlags(body->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
            world.addRigidBody(body.get());
            if (held) body->forceActivationState(DISABLE_DEACTIVATION);
            shapes.push_back(std::move(shape));
            bodies.push_back(std::move(body));

            if (p.link == RagdollPart::Link::None) continue;
            const btMatrix3x3 basis = JointBasis(p);
            // The joint sits at the child bone's origin, in both bodies' frames.
            btTransform inChild(basis, Bt(-p.center));
            const btTransform inParent(basis, Bt(origin[i] - (origin[p.parent] + parts[p.parent].center)));
            btRigidBody& child = *bodies[i];
            btRigidBody& parent = *bodies[p.parent];
            std::unique_ptr<btTypedConstraint> c;
            if (p.link == RagdollPart::Link::Character) {
                const float centre = 0.5f * (p.limits.x + p.limits.y);
                const float span = 0.5f * (p.limits.y - p.limits.x);
                inChild.setBasis(basis * btMatrix3x3(btQuaternion(btVector3(1, 0, 0), glm::radians(-centre))));
                auto cone = std::make_unique<btConeTwistConstraint>(child, parent, inChild, inParent);
                cone->setLimit(glm::radians(p.limits.z), glm::radians(p.limits.w), glm::radians(span));
                c = std::move(cone);
            } else {
                auto hinge = std::make_unique<btHingeConstraint>(child, parent, inChild, inParent, false);
                hinge->setLimit(glm::radians(p.limits.x), glm::radians(p.limits.y));
                c = std::move(hinge);
            }
            world.addConstraint(c.get(), true);
            joints.push_back(std::move(c));
        }
    }

    ~RawRagdoll() {
        for (auto& j : joints) world.removeConstraint(j.get());
        for (auto& b : bodies) world.removeRigidBody(b.get());
        world.removeCollisionObject(&floor);
    }

    void Step(const glm::vec3& push) {
        const float h = kDt / 2.0f;
        for (int k = 0; k < 2; ++k) {
            if (push != glm::vec3(0.0f))
                for (std::size_t i = 1; i < bodies.size(); ++i) bodies[i]->applyCentralForce(Bt(push));
            world.stepSimulation(h, 0, h);
        }
    }
};

void RunRaw(benchmark::State& state, bool pulse) {
    for (auto _ : state) {
        state.PauseTiming();
        auto raw = std::make_unique<RawRagdoll>(pulse);
        raw->Step(glm::vec3(0.0f));
        state.ResumeTiming();
        for (int i = 0; i < kEpisodeSteps; ++i) {
            if (pulse)
                for (std::size_t b = 1; b < raw->bodies.size(); ++b) raw->bodies[b]->activate(true);
            raw->Step(pulse ? Pulse(i) : glm::vec3(0.0f));
        }
        state.PauseTiming();
        raw.reset();
        state.ResumeTiming();
    }
    Report(state);
}

void BM_RagdollDropRawBullet(benchmark::State& state) { RunRaw(state, false); }
void BM_RagdollPulseRawBullet(benchmark::State& state) { RunRaw(state, true); }

// Both runs of an episode back to back in every iteration, so a machine
// whose load changes during the run still gives a fair ratio.
double EngineEpisode(bool pulse) {
    physics_test::EngineRagdoll r = BuildEngineScene(pulse);
    engine::Physics::Simulate(kDt);
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < kEpisodeSteps; ++i) {
        if (pulse)
            for (engine::Rigidbody* rb : r.bodies) {
                rb->WakeUp();
                rb->AddForce(Pulse(i));
            }
        engine::Physics::Simulate(kDt);
    }
    const auto t1 = std::chrono::steady_clock::now();
    engine::SceneManager::Reset();
    engine::Physics::Reset();
    return std::chrono::duration<double>(t1 - t0).count();
}

double RawEpisode(bool pulse) {
    RawRagdoll raw(pulse);
    raw.Step(glm::vec3(0.0f));
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < kEpisodeSteps; ++i) {
        if (pulse)
            for (std::size_t b = 1; b < raw.bodies.size(); ++b) raw.bodies[b]->activate(true);
        raw.Step(pulse ? Pulse(i) : glm::vec3(0.0f));
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void BM_RagdollLayerCostRatio(benchmark::State& state) {
    const bool pulse = state.range(0) != 0;
    double engineTime = 0.0, rawTime = 0.0;
    for (auto _ : state) {
        engineTime += EngineEpisode(pulse);
        rawTime += RawEpisode(pulse);
    }
    state.SetLabel(pulse ? "pulse" : "drop");
    state.counters["engine_over_raw"] = rawTime > 0.0 ? engineTime / rawTime : 0.0;
}

BENCHMARK(BM_RagdollLayerCostRatio)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RagdollDropEngine)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RagdollDropRawBullet)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RagdollPulseEngine)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RagdollPulseRawBullet)->Unit(benchmark::kMicrosecond);

// --- Ray casts ----------------------------------------------------------------------

// The hand placement casts two rays a frame against the "Limits" layer in a
// cabin of a few dozen colliders.
void BM_RaycastLimitsLayer(benchmark::State& state) {
    engine::SceneManager::SetActive(std::make_unique<engine::Scene>("Bench"));
    const int limits = engine::Layers::NameToLayer("Limits");
    for (int row = 0; row < 8; ++row)
        for (int seat = 0; seat < 4; ++seat) {
            engine::Node* n = engine::SceneManager::Active().CreateRoot("Seat");
            n->localPosition = {seat * 0.6f - 0.9f, 0.5f, row * -0.8f};
            n->layer = row == 3 ? limits : 0;
            n->AddComponent<engine::BoxCollider>()->size = {0.5f, 1.0f, 0.1f};
        }
    const std::uint32_t mask = 1u << limits;
    engine::RaycastHit hit;
    engine::Physics::Simulate(kDt);
    for (auto _ : state)
        benchmark::DoNotOptimize(engine::Physics::Raycast({0, 0.8f, -4.0f}, {0, 0.1f, 1.0f}, 10.0f, mask, &hit));
    engine::SceneManager::Reset();
    engine::Physics::Reset();
}
BENCHMARK(BM_RaycastLimitsLayer);

} // namespace
