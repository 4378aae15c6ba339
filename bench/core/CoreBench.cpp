// Start-up to the first frame of the "Empty" scene, and one frame of a loop
// with nothing in it or with a few hundred plain components.
#include <benchmark/benchmark.h>

#include "engine/core/Component.h"
#include "engine/core/Loop.h"
#include "engine/core/Node.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneManager.h"

namespace {
class Spinner : public engine::Component {
public:
    float angle = 0.0f;
    void Update() override { angle += 1.0f; }
};

void StartupToFirstFrame(benchmark::State& state) {
    engine::Resources::SetRoot(ALTUVO_CONTENT_OUT);
    for (auto _ : state) {
        engine::SceneManager::LoadScene("Empty");
        engine::Loop::Step(1.0f / 60.0f);
        benchmark::DoNotOptimize(engine::SceneManager::ActiveName());
        engine::Loop::Shutdown();
    }
}
BENCHMARK(StartupToFirstFrame);

void EmptyFrame(benchmark::State& state) {
    engine::SceneManager::SetActive(std::make_unique<engine::Scene>("bench"));
    for (int i = 0; i < state.range(0); ++i)
        engine::SceneManager::Active().CreateRoot("n")->AddComponent<Spinner>();
    for (auto _ : state) engine::Loop::Step(1.0f / 60.0f);
    engine::Loop::Shutdown();
}
BENCHMARK(EmptyFrame)->Arg(0)->Arg(300);
} // namespace
