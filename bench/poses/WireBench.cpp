// Rebuilding a tube wire of 64 segments and 12 sides (65 rings, 780
// vertices, 4,608 indices) along a path that changes every frame: the whole
// rebuild (rings, indices, mesh arrays refilled in place, normals and
// bounds), against the 16.7 ms frame of a phone. Also a 16-point sagging
// cable followed by its wire, the case of the briefing's oxygen masks.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "engine/core/Loop.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "toolbox/presentation/BezierPath.h"
#include "toolbox/presentation/Path.h"
#include "toolbox/presentation/WireGenerator.h"

using namespace ostrane::toolbox::procgenutility;

namespace {

class WavePath : public Path {
public:
    int n = 65;
    bool ready() override { return true; }
    int pointCount() override { return n; }
    void Build(float phase) {
        points.resize(n);
        tangents.resize(n);
        normals.assign(n, {0, 1, 0});
        for (int i = 0; i < n; ++i) {
            const float x = i * 0.05f;
            points[i] = {x, 0.0f, 0.2f * std::sin(x * 3.0f + phase)};
            tangents[i] = glm::normalize(glm::vec3(1.0f, 0.0f, 0.6f * std::cos(x * 3.0f + phase)));
        }
        IncrementVersion();
    }
};

void BM_WireRebuild64x12(benchmark::State& state) {
    engine::SceneManager::SetActive(std::make_unique<engine::Scene>("Bench"));
    engine::Node* n = engine::SceneManager::Active().CreateRoot("Wire");
    auto* path = n->AddComponent<WavePath>();
    path->Build(0.0f);
    auto* wire = n->AddComponent<WireGenerator>();
    wire->sides = 12;
    wire->radius = 0.02f;
    wire->Create();
    float phase = 0.0f;
    for (auto _ : state) {
        phase += 0.01f;
        path->Build(phase);
        wire->Create();
        benchmark::DoNotOptimize(wire->mesh->vertices.data());
    }
    state.counters["vertices"] = static_cast<double>(wire->mesh->VertexCount());
    state.counters["indices"] = static_cast<double>(wire->mesh->triangles.size());
    engine::Loop::Shutdown();
}
BENCHMARK(BM_WireRebuild64x12)->Unit(benchmark::kMicrosecond);

void BM_CableAndWireFrame(benchmark::State& state) {
    engine::SceneManager::SetActive(std::make_unique<engine::Scene>("Bench"));
    engine::Scene& s = engine::SceneManager::Active();
    engine::Node* a = s.CreateRoot("Panel");
    engine::Node* b = s.CreateRoot("Mask");
    b->localPosition = {0.2f, -0.6f, 0.1f};
    engine::Node* tube = s.CreateRoot("Tube");
    auto* cable = tube->AddComponent<BezierPath>();
    cable->start = a;
    cable->end = b;
    cable->resolution = 16;
    cable->gravityMultiplier = 0.1f;
    auto* wire = tube->AddComponent<WireGenerator>();
    wire->sides = 12;
    wire->updateInRealtime = true;
    engine::Loop::Step(1.0f / 60.0f);
    float t = 0.0f;
    for (auto _ : state) {
        t += 1.0f / 60.0f;
        b->localPosition.y = -0.6f + 0.05f * std::sin(t * 4.0f);   // the mask swings
        engine::Loop::Step(1.0f / 60.0f);
    }
    state.counters["vertices"] = static_cast<double>(wire->mesh ? wire->mesh->VertexCount() : 0);
    engine::Loop::Shutdown();
}
BENCHMARK(BM_CableAndWireFrame)->Unit(benchmark::kMicrosecond);

} // namespace
